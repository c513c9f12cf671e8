// The sky: a cube map loaded from one image (six faces in a row or a column, or a DDS cube map)
// and drawn as a unit cube around the camera at the far plane, turned by an angle about an axis
// and shaded with a gamma. Its program is "Resources/Shaders/skybox.vert" + ".frag" (forward
// slashes: a cache entry of its own). Needs the GL context. Depends on assets/CubeMap.h,
// assets/ShaderProgram.h and core/MathTypes.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/MathTypes.h"

namespace BK::Asset {
class ShaderProgram;
}

namespace BK {

class Skybox {
public:
    static constexpr const char* DefaultPath = "Resources\\Textures\\defaultSkybox.bkt";
    static constexpr const char* VertexPath = "Resources/Shaders/skybox.vert";
    static constexpr const char* FragmentPath = "Resources/Shaders/skybox.frag";

    // Reloads the cube map from path; texture is 0 when the image cannot be used.
    void LoadCubemap();
    // Draws the cube with the view's translation removed, depth test GL_LEQUAL, the cube map on unit 0.
    void Draw(const Math::Mat4& projection, const Math::Mat4& view);
    // Deletes the texture, the vertex array and the buffer, and frees the path.
    void Release();

    // The rotation of rotationAngle degrees about rotationAxis.
    Math::Mat4 Rotation() const;

    uint32_t texture = 0;
    uint32_t vao = 0;
    uint32_t vbo = 0;
    Asset::ShaderProgram* program = nullptr;  // owned by the AssetManager
    std::string path = DefaultPath;
    Math::Vec3 rotationAxis{0.0f, 1.0f, 0.0f};
    float rotationAngle = 0.0f;  // degrees
    float gamma = 1.0f;
};

}  // namespace BK
