// The sky cube at the far plane: attribute 0 position (the cube-map direction); uniforms
// uProjection, uView (without translation) and uRotation (the sky's turn).
#version 330 core

layout(location = 0) in vec3 aPosition;

uniform mat4 uProjection;
uniform mat4 uView;
uniform mat4 uRotation;

out vec3 vDirection;

void main() {
    vDirection = aPosition;
    vec4 position = uProjection * uView * uRotation * vec4(aPosition, 1.0);
    gl_Position = position.xyww;  // depth 1: behind everything drawn before
}
