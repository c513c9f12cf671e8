// Sprites in the world, drawn as quads facing the camera, one instance per sprite. Attributes: 0
// position of the unit quad (stored at a thousandth), 1 texture coordinate; per instance 2 the
// position and the angle, 3 the image size and the scale, 4 the local offset and the fixed-size
// flag, 5 the local scale and the sheet's columns and rows, 6 the cell (column and row), 7 the
// tint. One sprite-sheet cell (the image size divided by the columns and rows) spans a thousandth
// of a unit per pixel, scaled by the local scale and the scale, moved by the local offset in the
// sprite's plane (z towards the camera) and turned by the angle about the view axis around the
// position. With the fixed-size flag the same size is measured in view heights instead
// (uScreenRatio: view width / height), so the sprite keeps its size on screen. Uniforms
// uProjection, uView.
#version 330 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aCentre;       // position, angle
layout(location = 3) in vec4 aSize;         // image size, scale
layout(location = 4) in vec4 aOffset;       // local offset, fixed size (1 or 0)
layout(location = 5) in vec4 aSheet;        // local scale, columns and rows
layout(location = 6) in vec2 aCell;
layout(location = 7) in vec4 aTint;

uniform mat4 uProjection;
uniform mat4 uView;
uniform float uScreenRatio;

out vec2 vUV;
flat out vec4 vTint;

void main() {
    vec2 frames = max(aSheet.zw, vec2(1.0));
    vec2 corner = (aPosition.xy * (aSize.xy / frames) * aSheet.xy + aOffset.xy) * aSize.zw;
    float c = cos(aCentre.w);
    float s = sin(aCentre.w);
    corner = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y);

    vec4 center = uView * vec4(aCentre.xyz, 1.0);
    center.z += aOffset.z;
    if (aOffset.w != 0.0) {
        // Until the view size is known the ratio is 0 (or not a number): draw it square.
        float ratio = uScreenRatio > 0.0 ? uScreenRatio : 1.0;
        vec4 clip = uProjection * center;
        clip.xy += 2.0 * vec2(corner.x / ratio, corner.y) * clip.w;
        gl_Position = clip;
    } else {
        gl_Position = uProjection * (center + vec4(corner, 0.0, 0.0));
    }
    vUV = (aUV + aCell) / frames;
    vTint = aTint;
}
