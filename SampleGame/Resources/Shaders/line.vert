// Debug line segments: each segment is one point at the origin (attribute 0), placed at the
// segment's start by uModel and projected with uView and uProjection; line.geom adds the end.
#version 330 core

layout(location = 0) in vec3 aPosition;

uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;

void main() {
    gl_Position = uProjection * uView * uModel * vec4(aPosition, 1.0);
}
