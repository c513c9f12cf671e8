// The sky: the cube map on unit 0 raised to the power uGamma, also as RayColor (location 1) for
// the ray mask where the colour pass draws it too.
#version 330 core

uniform samplerCube uSkybox;
uniform float uGamma;

in vec3 vDirection;

layout(location = 0) out vec4 FragColor;
layout(location = 1) out vec4 RayColor;

void main() {
    vec3 color = texture(uSkybox, vDirection).rgb;
    FragColor = vec4(pow(max(color, vec3(0.0)), vec3(uGamma)), 1.0);
    RayColor = FragColor;
}
