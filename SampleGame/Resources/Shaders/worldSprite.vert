// Sprites in the world, drawn as quads facing the camera. Attributes: 0 position of the unit quad
// (stored at a thousandth), 1 texture coordinate. One sprite-sheet cell (uImageSize divided by
// uXFrames, uYFrames) spans a thousandth of a unit per pixel, scaled by uLocalScale and uScale,
// moved by uLocalOffset in the sprite's plane (z towards the camera) and turned by uAngle about
// the view axis around uPosition. With uFixedSize the same size is measured in view heights
// instead (uScreenRatio: view width / height), so the sprite keeps its size on screen.
// uUV (cell column and row) selects the cell. Uniforms uProjection, uView.
#version 330 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;

uniform mat4 uProjection;
uniform mat4 uView;
uniform float uScreenRatio;
uniform vec2 uImageSize;
uniform vec3 uLocalOffset;
uniform vec3 uLocalScale;
uniform vec3 uPosition;
uniform vec2 uScale;
uniform float uAngle;
uniform int uFixedSize;
uniform float uXFrames;
uniform float uYFrames;
uniform vec2 uUV;

out vec2 vUV;

void main() {
    vec2 frames = max(vec2(uXFrames, uYFrames), vec2(1.0));
    vec2 corner = (aPosition.xy * (uImageSize / frames) * uLocalScale.xy + uLocalOffset.xy) * uScale;
    float c = cos(uAngle);
    float s = sin(uAngle);
    corner = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y);

    vec4 center = uView * vec4(uPosition, 1.0);
    center.z += uLocalOffset.z;
    if (uFixedSize != 0) {
        // Until the view size is known the ratio is 0 (or not a number): draw it square.
        float ratio = uScreenRatio > 0.0 ? uScreenRatio : 1.0;
        vec4 clip = uProjection * center;
        clip.xy += 2.0 * vec2(corner.x / ratio, corner.y) * clip.w;
        gl_Position = clip;
    } else {
        gl_Position = uProjection * (center + vec4(corner, 0.0, 0.0));
    }
    vUV = (aUV + uUV) / frames;
}
