// Copy: shows uScreenTexture as it is.
#version 330 core

uniform sampler2D uScreenTexture;

in vec2 vUV;

out vec4 FragColor;

void main() {
    FragColor = texture(uScreenTexture, vUV);
}
