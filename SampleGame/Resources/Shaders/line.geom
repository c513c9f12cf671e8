// Stretches each point into a two-vertex line strip from the point to the point plus uDiff
// (a world-space vector), projected with the same uView and uProjection as the start.
#version 330 core

layout(points) in;
layout(line_strip, max_vertices = 2) out;

uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uDiff;

void main() {
    vec4 start = gl_in[0].gl_Position;
    gl_Position = start;
    EmitVertex();
    // The projection is linear, so the end is the start plus the projected direction.
    gl_Position = start + uProjection * uView * vec4(uDiff, 0.0);
    EmitVertex();
    EndPrimitive();
}
