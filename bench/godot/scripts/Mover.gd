# Each node's behaviour: read its position, move it, write it back, every frame.
extends Spatial

func _process(_delta):
	var p = translation
	p.x += 0.01
	translation = p
