// Composite: the scene (uFinal) plus the bloom (uBlur) and the bright open sky of the ray mask
// (uRay), both scaled by uIntensity, then the saturation scaled by uSaturateScale (0 grey, 1 as is).
#version 330 core

uniform sampler2D uBlur;
uniform sampler2D uFinal;
uniform sampler2D uRay;
uniform float uIntensity;
uniform float uSaturateScale;

in vec2 vUV;

out vec4 FragColor;

void main() {
    vec4 scene = texture(uFinal, vUV);
    vec3 glow = texture(uBlur, vUV).rgb + texture(uRay, vUV).rgb;
    vec3 color = scene.rgb + glow * uIntensity;
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    FragColor = vec4(mix(vec3(brightness), color, uSaturateScale), scene.a);
}
