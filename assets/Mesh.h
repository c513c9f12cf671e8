// Triangle mesh asset loaded from a ".bkm" model file (a single-mesh Assimp "assbin" file, walked
// by assets/AssbinCheck.h before Assimp reads it; anything else is refused with a message):
// interleaved 32-byte vertices, 32-bit indices, bounds, and the GL vertex array and buffers. Every
// mesh is recentred on its bounds and scaled by 0.001 when uploaded. Depends on assets/IAsset.h,
// assets/AssbinCheck.h, core/MathTypes.h, Assimp, platform/Path.h and OpenGL (epoxy).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/IAsset.h"
#include "core/MathTypes.h"

struct aiMesh;

namespace BK::Asset {

// Vertex attributes: location 0 position (byte 0), 1 uv (byte 12), 2 normal (byte 20); all floats.
struct Vertex {
    Math::Vec3 position{0.0f};
    Math::Vec2 uv{0.0f};
    Math::Vec3 normal{0.0f};
};

static_assert(sizeof(Vertex) == 32, "vertex buffers hold 32-byte vertices");

class Mesh : public IAsset {
public:
    explicit Mesh(std::string path) : IAsset(std::move(path)) {}
    ~Mesh() override;  // deletes the element buffer, the vertex buffer and the vertex array

    // Imports the file at path (no post-processing) and uploads its first mesh. With an empty path
    // nothing happens and the result is true; false when the file cannot be read or holds no
    // usable mesh, leaving the mesh empty.
    bool Load() override;
    // Loads another file into this mesh, keeping path: how the default cube stands in.
    bool LoadFrom(const std::string& file);
    // Appends the first mesh of a ".bkm" file's bytes, without GL. False when the bytes are not an
    // assbin dump that Assimp can read safely (with a message naming file) or hold no usable mesh.
    bool ReadBkm(const std::vector<uint8_t>& bytes, const std::string& file);
    void Unload() override {}

    // Appends the mesh's vertices (first UV set, (0, 0) without one) and its faces' indices.
    void ReadAssimpMesh(const aiMesh& mesh);
    // center and halfExtents from the per-axis minimum and maximum of the positions.
    void ComputeBounds();
    // Recentres, scales by 0.001 and creates the GL objects (none for a mesh without vertices).
    void Upload();
    void Draw() const;

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    Math::Vec3 center{0.0f};
    Math::Vec3 halfExtents{0.0f};
    // The file at path could not be loaded and the default cube was loaded instead, so that a
    // user can tell a stand-in from the model it asked for.
    bool standsIn = false;
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t ebo = 0;

private:
    void DeleteGLObjects();
};

}  // namespace BK::Asset
