// Sprites in the world: the sprite on unit 0 (uSprite) times uTint. The blend function
// (alpha or additive) is chosen by the renderer.
#version 330 core

uniform sampler2D uSprite;
uniform vec4 uTint;

in vec2 vUV;

out vec4 FragColor;

void main() {
    FragColor = texture(uSprite, vUV) * uTint;
}
