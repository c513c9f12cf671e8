# Spawns the moving nodes, lets the frames warm up, then times whole frames and prints
# "frame_ms <milliseconds per frame>" and the first node's position before it quits.
# Arguments after the project: --count=N --warmup=N --frames=N.
extends Spatial

var count = 4999
var warmup = 120
var frames = 600
var frame = 0
var start = 0
var first = null

func _ready():
	for argument in OS.get_cmdline_args():
		var parts = argument.split("=")
		if parts.size() == 2 and parts[0] == "--count":
			count = int(parts[1])
		elif parts.size() == 2 and parts[0] == "--warmup":
			warmup = int(parts[1])
		elif parts.size() == 2 and parts[0] == "--frames":
			frames = int(parts[1])
	var mover = load("res://Mover.gd")
	for i in range(count):
		var node = Spatial.new()
		node.set_script(mover)
		add_child(node)
		if first == null:
			first = node

func _process(_delta):
	frame += 1
	if frame == warmup:
		start = OS.get_ticks_usec()
	elif frame == warmup + frames:
		var ms = (OS.get_ticks_usec() - start) / 1000.0 / frames
		print("frame_ms %f" % ms)
		print("first_x %f" % first.translation.x)
		get_tree().quit()
