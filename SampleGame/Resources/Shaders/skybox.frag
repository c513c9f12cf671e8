// The sky: the cube map on unit 0 raised to the power uGamma.
#version 330 core

uniform samplerCube uSkybox;
uniform float uGamma;

in vec3 vDirection;

out vec4 FragColor;

void main() {
    vec3 color = texture(uSkybox, vDirection).rgb;
    FragColor = vec4(pow(max(color, vec3(0.0)), vec3(uGamma)), 1.0);
}
