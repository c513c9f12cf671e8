// Composite: the scene (uFinal) plus the bloom (uBlur) and the bright open sky of the ray mask
// (uRay), both scaled by uIntensity, then the saturation scaled by uSaturateScale (0 grey, 1 as is).
// The bloom's image may be reduced, uBlurStep pixels a texel (1 when unset), in the lower-left
// part of its framebuffer; it is then read between its texels. With uRayMask 1, uRay is the ray
// mask itself, whose bright parts the composite keeps as the bright pass does (no pass of their
// own); with 0 it holds them already.
#version 330 core

uniform sampler2D uBlur;
uniform sampler2D uFinal;
uniform sampler2D uRay;
uniform float uIntensity;
uniform float uSaturateScale;
uniform float uBlurStep;
uniform int uRayMask;

in vec2 vUV;

out vec4 FragColor;

const float Threshold = 0.88;  // the bright pass'

vec3 Bright(vec3 color) {
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    return color * smoothstep(Threshold, 1.0, brightness);
}

void main() {
    vec2 size = vec2(textureSize(uBlur, 0));
    float step = max(uBlurStep, 1.0);
    vec2 blurUV = clamp(vUV / step, 0.5 / size, (ceil(size / step) - 0.5) / size);
    vec4 scene = texture(uFinal, vUV);
    vec3 ray = texture(uRay, vUV).rgb;
    vec3 glow = texture(uBlur, blurUV).rgb + (uRayMask == 1 ? Bright(ray) : ray);
    vec3 color = scene.rgb + glow * uIntensity;
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    FragColor = vec4(mix(vec3(brightness), color, uSaturateScale), scene.a);
}
