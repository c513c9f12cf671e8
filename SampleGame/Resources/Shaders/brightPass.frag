// Bright pass: keeps the parts of uScreenTexture whose brightness is near white, fading in above
// a threshold so that ordinary lit surfaces and the sky stay out of the bloom. With uStep 2 it
// draws an image of half the width and height (in the lower-left part of its target), each pixel
// the mean of the bright parts of the 2 x 2 pixels it covers; 1 (or unset) keeps the size.
#version 330 core

uniform sampler2D uScreenTexture;
uniform int uStep;

out vec4 FragColor;

const float Threshold = 0.88;

vec3 Bright(vec3 color) {
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    return color * smoothstep(Threshold, 1.0, brightness);
}

void main() {
    int step = max(uStep, 1);
    ivec2 last = textureSize(uScreenTexture, 0) - 1;
    ivec2 first = ivec2(gl_FragCoord.xy) * step;
    ivec2 d = ivec2(step - 1);  // the four reads are one texel's at the full size
    vec3 sum = (Bright(texelFetch(uScreenTexture, min(first, last), 0).rgb) +
                Bright(texelFetch(uScreenTexture, min(first + ivec2(d.x, 0), last), 0).rgb)) +
               (Bright(texelFetch(uScreenTexture, min(first + ivec2(0, d.y), last), 0).rgb) +
                Bright(texelFetch(uScreenTexture, min(first + d, last), 0).rgb));
    FragColor = vec4(sum * 0.25, 1.0);
}
