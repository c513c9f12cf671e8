// Instanced particle quads facing the camera. Attributes: 0 corner position, 1 texture
// coordinate; per instance 2 colour, 3 scale, 4 world position, 5 (sheet column, sheet row,
// rotation in radians). Uniforms uView, uProjection, uXFrames, uYFrames (sheet cells).
#version 330 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aScale;
layout(location = 4) in vec3 aOffset;
layout(location = 5) in vec3 aFrame;

uniform mat4 uView;
uniform mat4 uProjection;
uniform float uXFrames;
uniform float uYFrames;

out vec2 vUV;
out vec4 vColor;
out float vDistance;

void main() {
    vec2 corner = aPosition.xy * aScale.xy;
    float c = cos(aFrame.z);
    float s = sin(aFrame.z);
    corner = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y);

    // Offsetting in view space keeps the quad facing the camera.
    vec4 viewPosition = uView * vec4(aOffset, 1.0);
    viewPosition.xy += corner;
    gl_Position = uProjection * viewPosition;

    vec2 frames = max(vec2(uXFrames, uYFrames), vec2(1.0));
    vUV = (aUV + aFrame.xy) / frames;
    vColor = aColor;
    vDistance = length(viewPosition.xyz);
}
