// One blur pass of the bloom: the centre and four diagonal neighbours of uBrightPass, one
// uOffsetSize-th of the image's width apart (the same distance in pixels vertically). Repeated
// passes widen the glow.
#version 330 core

uniform sampler2D uBrightPass;
uniform float uOffsetSize;

in vec2 vUV;

out vec4 FragColor;

void main() {
    vec2 size = vec2(textureSize(uBrightPass, 0));
    vec2 offset = vec2(1.0, size.x / size.y) / uOffsetSize;
    vec3 sum = texture(uBrightPass, vUV).rgb;
    sum += texture(uBrightPass, vUV + vec2(offset.x, offset.y)).rgb;
    sum += texture(uBrightPass, vUV + vec2(-offset.x, offset.y)).rgb;
    sum += texture(uBrightPass, vUV + vec2(offset.x, -offset.y)).rgb;
    sum += texture(uBrightPass, vUV + vec2(-offset.x, -offset.y)).rgb;
    FragColor = vec4(sum / 5.0, 1.0);
}
