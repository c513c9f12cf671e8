// UI images: the sprite on unit 0 (uSprite) times uTint, written with premultiplied alpha for the
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) blend.
#version 330 core

uniform sampler2D uSprite;
uniform vec4 uTint;

in vec2 vUV;

out vec4 FragColor;

void main() {
    vec4 color = texture(uSprite, vUV) * uTint;
    FragColor = vec4(color.rgb * color.a, color.a);
}
