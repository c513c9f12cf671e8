# The sample scene of SampleGame/Resources/Scenes/SampleScene.scene rebuilt in Godot 3 for
# bench_frame: the same camera, sun and boxes at the same places (the engine's unit cube, its
# colours, 8 x 8 albedo, normal, metallic-roughness and emission maps as the engine's defaults),
# the spinning crate, the bobbing beacon sprite, 150 additive sparks, the physics box pushed
# across the trigger zone, the title, button and check box; sky, fog and glow come from the
# environment in frame.tscn. Renders as fast as it can (no vertical sync, no frame limit, the
# clock fixed at 1/60 s a frame by --fixed-fps), then prints "fps <value>" and
# "cpu-ms-per-frame <value>" (the processor time of all its threads) over BRASK_FRAMES frames
# after BRASK_WARM_UP_FRAMES frames and quits; with BRASK_IMAGE set, it writes the last frame
# there as a PNG first.
extends Spatial

# name, position, rotation (quaternion x, y, z, w), scale, colour, emission
const Boxes = [
	["Ground", Vector3(0, -1, 0), Quat(0, 0, 0, 1), Vector3(1500, 0.2, 1500), Color(0.55, 0.62, 0.5), 0.0],
	["Crate", Vector3(0, -0.3, 0), Quat(0, 0.1736, 0, 0.9848), Vector3(1.2, 1.2, 1.2), Color(0.85, 0.5, 0.25), 0.0],
	["Pillar", Vector3(-2.6, 0.6, -1.6), Quat(0, 0, 0, 1), Vector3(0.8, 3, 0.8), Color(0.75, 0.75, 0.8), 0.0],
	["Box", Vector3(1.8, -0.5, -2.2), Quat(0, -0.2588, 0, 0.9659), Vector3(0.8, 0.8, 0.8), Color(0.3, 0.45, 0.85), 0.0],
	["Lamp", Vector3(2.3, -0.6, 1.4), Quat(0, 0, 0, 1), Vector3(0.5, 0.5, 0.5), Color(1, 1, 1), 1.5],
	["Comet", Vector3(0, 2, -1), Quat(0, 0, 0, 1), Vector3(0.3, 0.3, 0.3), Color(1, 0.85, 0.4), 0.0],
	["Physics Wall", Vector3(-1.2, -0.5, 2), Quat(0, 0, 0, 1), Vector3(0.3, 1, 1.5), Color(0.6, 0.6, 0.65), 0.0],
	["Trigger Zone", Vector3(-0.35, -0.5, 2), Quat(0, 0, 0, 1), Vector3(0.6, 0.6, 0.6), Color(0.3, 0.85, 0.4), 0.0],
]

var warm_up := 20
var frames := 120
var frame := 0
var start := 0
var start_cpu := 0.0
var crate: Spatial
var beacon: Sprite3D
var beacon_home := Vector3(2, 1.2, 0)
var time := 0.0


# The processor time of the whole process so far (all threads), from /proc/self/stat.
func cpu_seconds() -> float:
	var file := File.new()
	if file.open("/proc/self/stat", File.READ) != OK:
		return 0.0
	var fields := file.get_as_text().split(") ")[1].split(" ")
	file.close()
	return (int(fields[11]) + int(fields[12])) / 100.0


func flat_texture(color: Color) -> ImageTexture:
	var image := Image.new()
	image.create(8, 8, false, Image.FORMAT_RGBA8)
	image.fill(color)
	var texture := ImageTexture.new()
	texture.create_from_image(image)
	return texture


func round_texture() -> ImageTexture:
	var image := Image.new()
	image.create(64, 64, false, Image.FORMAT_RGBA8)
	image.lock()
	for y in range(64):
		for x in range(64):
			var d := Vector2(x - 31.5, y - 31.5).length() / 32.0
			image.set_pixel(x, y, Color(1, 1, 1, clamp(1.0 - d, 0.0, 1.0)))
	image.unlock()
	var texture := ImageTexture.new()
	texture.create_from_image(image)
	return texture


func box_material(color: Color, emission: float, white: Texture, normal: Texture, black: Texture) -> SpatialMaterial:
	var material := SpatialMaterial.new()
	material.albedo_color = color
	material.albedo_texture = white
	material.metallic = 1.0
	material.metallic_texture = white
	material.roughness = 1.0
	material.roughness_texture = white
	material.normal_enabled = true
	material.normal_texture = normal
	# The emissive map times the emission strength, as in the engine.
	material.emission_enabled = true
	material.emission = Color(1, 1, 1)
	material.emission_operator = SpatialMaterial.EMISSION_OP_MULTIPLY
	material.emission_energy = emission
	material.emission_texture = white if emission > 0.0 else black
	return material


func additive_material(texture: Texture, color: Color, billboard: int) -> SpatialMaterial:
	var material := SpatialMaterial.new()
	material.flags_unshaded = true
	material.flags_transparent = true
	material.params_blend_mode = SpatialMaterial.BLEND_MODE_ADD
	material.params_billboard_mode = billboard
	material.vertex_color_use_as_albedo = true
	material.albedo_color = color
	material.albedo_texture = texture
	return material


func _ready() -> void:
	if OS.has_environment("BRASK_WARM_UP_FRAMES"):
		warm_up = int(OS.get_environment("BRASK_WARM_UP_FRAMES"))
	if OS.has_environment("BRASK_FRAMES"):
		frames = max(1, int(OS.get_environment("BRASK_FRAMES")))

	# The engine's camera looks along -Z, as Godot's does; its light travels along +Z, Godot's
	# along -Z.
	$Camera.transform = Transform(Basis(Quat(-0.1478, 0, 0, 0.989)), Vector3(0.5, 3.2, 8.5))
	$Sun.transform = Transform(Basis(Quat(0.7244, 0.3984, 0, 0.5627)) * Basis(Vector3.UP, PI), Vector3(4, 10, 6))

	var white := flat_texture(Color(1, 1, 1))
	var normal := flat_texture(Color(0.5, 0.5, 1))
	var black := flat_texture(Color(0, 0, 0))
	var cube := CubeMesh.new()
	cube.size = Vector3(1, 1, 1)
	for entry in Boxes:
		var body := MeshInstance.new()
		body.name = entry[0]
		body.mesh = cube
		body.material_override = box_material(entry[4], entry[5], white, normal, black)
		body.transform = Transform(Basis(entry[2]) * Basis().scaled(entry[3]), entry[1])
		add_child(body)
	crate = get_node("Crate")
	var lid := MeshInstance.new()
	lid.mesh = cube
	lid.material_override = box_material(Color(0.9, 0.9, 0.9), 0.0, white, normal, black)
	lid.transform = Transform(Basis().scaled(Vector3(0.5, 0.5, 0.5)), Vector3(0, 0.75, 0))
	crate.add_child(lid)

	# The physics box, sent across the trigger zone away from the wall; the wall is static.
	var shape := BoxShape.new()
	shape.extents = Vector3(0.5, 0.5, 0.5)
	var wall := StaticBody.new()
	var wall_shape := CollisionShape.new()
	wall_shape.shape = shape
	wall.add_child(wall_shape)
	wall.transform = get_node("Physics Wall").transform
	add_child(wall)
	var zone := Area.new()
	var zone_shape := CollisionShape.new()
	zone_shape.shape = shape
	zone.add_child(zone_shape)
	zone.transform = get_node("Trigger Zone").transform
	add_child(zone)
	var box := RigidBody.new()
	var box_shape := CollisionShape.new()
	box_shape.shape = shape
	box.add_child(box_shape)
	var box_mesh := MeshInstance.new()
	box_mesh.mesh = cube
	box_mesh.material_override = box_material(Color(0.95, 0.55, 0.15), 0.0, white, normal, black)
	box.add_child(box_mesh)
	box.transform = Transform(Basis().scaled(Vector3(0.5, 0.5, 0.5)), Vector3(-0.8, -0.5, 2))
	box.linear_damp = 1.0
	box.angular_damp = 1.0
	box.linear_velocity = Vector3(3, 0, 0)
	add_child(box)

	var round_image := round_texture()
	var sparks := CPUParticles.new()
	sparks.translation = Vector3(-1.5, 0.2, 1)
	sparks.amount = 150
	sparks.lifetime = 2.5
	sparks.preprocess = 2.5
	sparks.lifetime_randomness = 0.6
	sparks.emission_shape = CPUParticles.EMISSION_SHAPE_SPHERE
	sparks.emission_sphere_radius = 0.3
	sparks.direction = Vector3(0, 1, 0)
	sparks.spread = 180
	sparks.initial_velocity = 1.5
	sparks.initial_velocity_random = 0.5
	sparks.gravity = Vector3(0, -0.5, 0)
	sparks.damping = 1.0
	sparks.angle_random = 1.0
	sparks.angular_velocity = 90
	sparks.angular_velocity_random = 1.0
	sparks.scale_amount = 1.0
	var ramp := Gradient.new()
	ramp.set_color(0, Color(1, 0.75, 0.2, 1))
	ramp.set_color(1, Color(0.9, 0.2, 0, 0))
	sparks.color_ramp = ramp
	var quad := QuadMesh.new()
	quad.size = Vector2(0.1, 0.1)
	quad.material = additive_material(round_image, Color(1, 1, 1), SpatialMaterial.BILLBOARD_PARTICLES)
	sparks.mesh = quad
	add_child(sparks)

	beacon = Sprite3D.new()
	beacon.texture = round_image
	beacon.pixel_size = 0.012
	beacon.modulate = Color(0.4, 0.8, 1)
	beacon.billboard = SpatialMaterial.BILLBOARD_ENABLED
	beacon.translation = beacon_home
	beacon.material_override = additive_material(round_image, Color(0.4, 0.8, 1), SpatialMaterial.BILLBOARD_ENABLED)
	add_child(beacon)

	# The UI over the scene, laid out on the 1280 x 720 base size that the window stretches.
	var ui := CanvasLayer.new()
	add_child(ui)
	var font_data := DynamicFontData.new()
	font_data.font_path = ProjectSettings.globalize_path("res://").plus_file("../../../SampleGame/Resources/Fonts/DejaVuSans.ttf")
	var title_font := DynamicFont.new()
	title_font.font_data = font_data
	title_font.size = 86
	title_font.outline_size = 3
	title_font.outline_color = Color(0, 0, 0)
	var title := Label.new()
	title.text = "BraskEngine"
	title.add_font_override("font", title_font)
	title.add_color_override("font_color", Color(1, 0.85, 0.3))
	title.rect_position = Vector2(372, 38)
	ui.add_child(title)
	var label_font := DynamicFont.new()
	label_font.font_data = font_data
	label_font.size = 40
	var label := Label.new()
	label.text = "Sound"
	label.add_font_override("font", label_font)
	label.rect_position = Vector2(445, 598)
	ui.add_child(label)
	var button := TextureRect.new()
	button.texture = flat_texture(Color(0.17, 0.3, 0.55))
	button.expand = true
	button.rect_position = Vector2(548, 533)
	button.rect_size = Vector2(183, 52)
	ui.add_child(button)
	var check := TextureRect.new()
	check.texture = flat_texture(Color(0.5, 0.5, 0.5))
	check.expand = true
	check.rect_position = Vector2(622, 608)
	check.rect_size = Vector2(35, 35)
	ui.add_child(check)


func _process(delta: float) -> void:
	crate.rotate_y(deg2rad(1.5))
	time += delta
	beacon.translation = beacon_home + Vector3(0, 0.5 * sin(time * 2.0), 0)
	frame += 1
	if frame == warm_up:
		start = OS.get_ticks_usec()
		start_cpu = cpu_seconds()
	elif frame == warm_up + frames:
		var seconds := (OS.get_ticks_usec() - start) / 1000000.0
		print("fps %f" % (frames / seconds))
		print("cpu-ms-per-frame %f" % ((cpu_seconds() - start_cpu) * 1000.0 / frames))
		if OS.has_environment("BRASK_IMAGE"):
			var image := get_viewport().get_texture().get_data()
			image.flip_y()
			image.save_png(OS.get_environment("BRASK_IMAGE"))
		get_tree().quit()
