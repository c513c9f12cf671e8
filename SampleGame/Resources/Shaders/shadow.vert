// Shadow map: mesh depth from the light. Attribute 0 position; uniforms uLightVP, uModel.
#version 330 core

layout(location = 0) in vec3 aPosition;

uniform mat4 uLightVP;
uniform mat4 uModel;

void main() {
    gl_Position = uLightVP * uModel * vec4(aPosition, 1.0);
}
