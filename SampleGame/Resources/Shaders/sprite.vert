// UI images in screen units. Attributes: 0 position of the unit quad (stored at a thousandth),
// 1 texture coordinate. The quad is sized by the image's pixel size uImageSize and placed by the
// element's uModel and the orthographic uProjection; uUV (cell column and row) and uXFrames,
// uYFrames (cells across and down) select the sprite-sheet cell.
#version 330 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;

uniform mat4 uProjection;
uniform mat4 uModel;
uniform vec2 uImageSize;
uniform vec2 uUV;
uniform float uXFrames;
uniform float uYFrames;

out vec2 vUV;

void main() {
    // The model matrix scales by the view height, so the image covers 0.54 x its pixel size
    // times the element's screen scale on each side of its centre, as the UI hit tests assume.
    gl_Position = uProjection * uModel * vec4(aPosition.xy * uImageSize, aPosition.z, 1.0);
    vec2 frames = max(vec2(uXFrames, uYFrames), vec2(1.0));
    vUV = (aUV + uUV) / frames;
}
