// Mesh asset: the Assimp "assbin" import, bounds, normalisation and GL upload.
#include "assets/Mesh.h"

#include <assimp/scene.h>
#include <epoxy/gl.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cstddef>

#include "assets/AssbinCheck.h"
#include "assets/FileBytes.h"
#include "platform/Log.h"
#include "platform/Path.h"

namespace BK::Asset {

namespace {

// Indices that point past the vertices would make GL read outside the vertex buffer.
bool IndicesInRange(const aiMesh& mesh) {
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices > 0 && !face.mIndices)
            return false;
        for (unsigned i = 0; i < face.mNumIndices; ++i)
            if (face.mIndices[i] >= mesh.mNumVertices)
                return false;
    }
    return true;
}

}  // namespace

Mesh::~Mesh() {
    DeleteGLObjects();
}

void Mesh::DeleteGLObjects() {
    if (ebo != 0)
        glDeleteBuffers(1, &ebo);
    if (vbo != 0)
        glDeleteBuffers(1, &vbo);
    if (vao != 0)
        glDeleteVertexArrays(1, &vao);
    ebo = vbo = vao = 0;
}

bool Mesh::Load() {
    if (path.empty())
        return true;
    return LoadFrom(path);
}

bool Mesh::LoadFrom(const std::string& file) {
    DeleteGLObjects();
    vertices.clear();
    indices.clear();
    center = halfExtents = Math::Vec3(0.0f);
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(Platform::NativePath(file), bytes) || !ReadBkm(bytes, file))
        return false;
    Upload();
    return true;
}

bool Mesh::ReadBkm(const std::vector<uint8_t>& bytes, const std::string& file) {
    // Only the binary format ".bkm" files are written in: named by no format, a load would reach
    // every importer Assimp has, and files shaped like their formats crash or hang inside them.
    // The assbin importer itself trusts its file, so the dump is walked first.
    std::string problem;
    if (!CheckAssbin(bytes, problem)) {
        Platform::Log(Platform::LogLevel::Error, "Model \"%s\" is refused: %s.\n", file.c_str(), problem.c_str());
        return false;
    }
    Assimp::Importer importer;
    // The hint's extension picks the assbin importer, which the checked magic satisfies.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "assbin");
    if (!scene || scene->mNumMeshes == 0 || !scene->mMeshes || !scene->mMeshes[0])
        return false;
    const aiMesh& mesh = *scene->mMeshes[0];
    if (mesh.mNumVertices == 0 || !mesh.mVertices || !IndicesInRange(mesh))
        return false;
    ReadAssimpMesh(mesh);
    return true;  // the importer frees the scene
}

void Mesh::ReadAssimpMesh(const aiMesh& mesh) {
    const aiVector3D* uvs = mesh.mTextureCoords[0];
    vertices.reserve(vertices.size() + mesh.mNumVertices);
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        Vertex v;
        v.position = {mesh.mVertices[i].x, mesh.mVertices[i].y, mesh.mVertices[i].z};
        if (uvs)
            v.uv = {uvs[i].x, uvs[i].y};
        // A mesh without normals gets +Z rather than a zero vector that shaders cannot normalise.
        v.normal = mesh.mNormals ? Math::Vec3(mesh.mNormals[i].x, mesh.mNormals[i].y, mesh.mNormals[i].z)
                                 : Math::Vec3(0.0f, 0.0f, 1.0f);
        vertices.push_back(v);
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        indices.insert(indices.end(), face.mIndices, face.mIndices + face.mNumIndices);
    }
}

void Mesh::ComputeBounds() {
    if (vertices.empty()) {
        center = halfExtents = Math::Vec3(0.0f);
        return;
    }
    Math::Vec3 low = vertices.front().position;
    Math::Vec3 high = low;
    for (const Vertex& v : vertices) {
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
    }
    center = (low + high) * 0.5f;
    halfExtents = (high - low) * 0.5f;
}

void Mesh::Upload() {
    ComputeBounds();
    for (Vertex& v : vertices)
        v.position -= center;
    ComputeBounds();
    for (Vertex& v : vertices)
        v.position = (v.position - center) * 0.001f + center;
    ComputeBounds();

    DeleteGLObjects();
    if (vertices.empty())
        return;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Mesh::Draw() const {
    if (vao == 0)
        return;
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

}  // namespace BK::Asset
