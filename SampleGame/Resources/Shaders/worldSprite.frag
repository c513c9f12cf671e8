// Sprites in the world: the sprite on unit 0 (uSprite) times the sprite's tint. The blend
// function (alpha or additive) is chosen by the renderer.
#version 330 core

uniform sampler2D uSprite;

in vec2 vUV;
flat in vec4 vTint;

out vec4 FragColor;

void main() {
    FragColor = texture(uSprite, vUV) * vTint;
}
