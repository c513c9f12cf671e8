// UI text: textColor with its alpha scaled by the single-channel glyph texture on unit 0.
#version 330 core

uniform sampler2D glyph;
uniform vec4 textColor;

in vec2 vUV;

out vec4 FragColor;

void main() {
    FragColor = vec4(textColor.rgb, textColor.a * texture(glyph, vUV).r);
}
