// One blur pass of the bloom: the centre and four diagonal neighbours of uBrightPass, one
// uOffsetSize-th of the image's width apart (the same distance in pixels vertically), times
// uOffsetScale when it is set. Repeated passes widen the glow. The image read and the image
// written may each be reduced, uSourceStep and uTargetStep pixels a texel (1, 2 or 4; 1 when
// unset), in the lower-left part of its framebuffer: a long blur keeps its images between the
// first and the last pass small.
#version 330 core

uniform sampler2D uBrightPass;
uniform float uOffsetSize;
uniform float uSourceStep;
uniform float uTargetStep;
uniform float uOffsetScale;

out vec4 FragColor;

void main() {
    vec2 size = vec2(textureSize(uBrightPass, 0));
    float source = 1.0 / max(uSourceStep, 1.0);
    vec2 offset = vec2(1.0, size.x / size.y) / uOffsetSize * (uOffsetScale > 0.0 ? uOffsetScale : 1.0) * source;
    // The pixel's place in the image (0 to 1), then in the source's texture; the reads stay
    // inside the part of the source that holds its image.
    vec2 uv = gl_FragCoord.xy * max(uTargetStep, 1.0) / size * source;
    vec2 low = 0.5 / size;
    vec2 high = (ceil(size * source) - 0.5) / size;
    vec3 sum = texture(uBrightPass, clamp(uv, low, high)).rgb;
    sum += texture(uBrightPass, clamp(uv + vec2(offset.x, offset.y), low, high)).rgb;
    sum += texture(uBrightPass, clamp(uv + vec2(-offset.x, offset.y), low, high)).rgb;
    sum += texture(uBrightPass, clamp(uv + vec2(offset.x, -offset.y), low, high)).rgb;
    sum += texture(uBrightPass, clamp(uv + vec2(-offset.x, -offset.y), low, high)).rgb;
    FragColor = vec4(sum / 5.0, 1.0);
}
