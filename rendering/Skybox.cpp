// Skybox: cube-map loading, the cube's geometry and its draw.
#include "rendering/Skybox.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <array>

#include "assets/CubeMap.h"
#include "rendering/Uniforms.h"

namespace BK {

namespace {

// The cube from -1 to 1: two triangles per face, faces -Z, -X, +X, +Z, +Y, -Y, each triangle
// counter-clockwise as seen from inside, so that it survives back-face culling from within.
std::array<float, 108> CubeVertices() {
    // A face is its outward normal plus the two directions that span it; each corner is the normal
    // plus or minus each of the other two.
    struct Face {
        Math::Vec3 normal, right, up;  // right x up = -normal: the view from inside
    };
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {1, 1}, {-1, 1}, {-1, -1}};
    std::array<float, 108> vertices{};
    size_t i = 0;
    for (const Face& face : faces) {
        for (const auto& corner : corners) {
            // For the first face, corner (-1, -1) gives (0, 0, -1) - (1, 0, 0) - (0, 1, 0) = (-1,
            // -1, -1). Six faces of six corners of three floats fill the 108 exactly.
            const Math::Vec3 p = face.normal + face.right * corner[0] + face.up * corner[1];
            vertices[i++] = p.x;
            vertices[i++] = p.y;
            vertices[i++] = p.z;
        }
    }
    return vertices;
}

}  // namespace

using namespace Rendering;

// The old texture goes first, so a reload after a changed path does not leak it.
void Skybox::LoadCubemap() {
    if (texture != 0) {
        glDeleteTextures(1, &texture);
        texture = 0;
    }
    texture = Asset::LoadCubeMap(path);
}

Math::Mat4 Skybox::Rotation() const {
    // The factor turns degrees into radians. glm::rotate normalises the axis, so its length does
    // not matter, but it must not be zero.
    return glm::rotate(Math::Mat4(1.0f), rotationAngle * 0.017453292f, rotationAxis);
}

void Skybox::Draw(const Math::Mat4& projection, const Math::Mat4& view) {
    // The geometry is built at the first draw, so a Skybox can exist before there is a GL context.
    if (vao == 0) {
        const std::array<float, 108> vertices = CubeVertices();
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glBindVertexArray(vao);
    }

    UseProgram(program);
    SetMat4(program, "uRotation", Rotation());
    // Going through a 3 x 3 matrix drops the translation: the camera turns inside the cube but
    // never gets nearer to a side.
    SetMat4(program, "uView", Math::Mat4(Math::Mat3(view)));
    SetMat4(program, "uProjection", projection);
    SetFloat(program, "uGamma", gamma);

    // At the far plane the sky's depth equals the cleared depth, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    glDrawArrays(GL_TRIANGLES, 0, 36);
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

void Skybox::Release() {
    if (texture != 0)
        glDeleteTextures(1, &texture);
    if (vbo != 0)
        glDeleteBuffers(1, &vbo);
    if (vao != 0)
        glDeleteVertexArrays(1, &vao);
    // Zeroed names make a second Release harmless and let a later Draw build the cube again.
    texture = vao = vbo = 0;
    path.clear();
    path.shrink_to_fit();
}

}  // namespace BK
