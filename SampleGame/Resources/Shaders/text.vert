// UI text glyph quads: attribute 0 (x, y, u, v) in screen units; uniform projection (orthographic).
#version 330 core

layout(location = 0) in vec4 aVertex;

uniform mat4 projection;

out vec2 vUV;

void main() {
    vUV = aVertex.zw;
    gl_Position = projection * vec4(aVertex.xy, 0.0, 1.0);
}
