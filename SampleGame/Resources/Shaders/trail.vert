// Trail strips: attribute 0 position in view space, 1 colour; uniform uProjection.
#version 330 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;

uniform mat4 uProjection;

out vec4 vColor;

void main() {
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
