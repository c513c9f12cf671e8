// The vertex array of a quad of two triangles drawn from six (x, y, u, v) vertices: attribute 0
// the position, attribute 1 the texture coordinate. The full-screen quad of the post-processing
// passes and the video quad differ only in which way up their texture coordinates run.
// Needs the GL context. Depends on OpenGL (epoxy).
#pragma once

#include <epoxy/gl.h>

namespace BK::Rendering::Detail {

using QuadVertices = float[6][4];

// Creates the vertex array and its static buffer; leaves neither bound.
inline void CreateQuad(const QuadVertices& vertices, GLuint& vao, GLuint& vbo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

// Draws the quad's two triangles with whatever program and textures are bound.
inline void DrawQuad(GLuint vao) {
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

}  // namespace BK::Rendering::Detail
