// Texture asset: a GL texture from the DDS data of a ".bkt" file (read by content, uploaded with
// its stored mip levels), or a texture that the video decoder sizes and fills itself.
// Depends on assets/GLTextureAsset.h, assets/DDSReader.h, platform/Path.h and OpenGL (epoxy).
#pragma once

#include <cstdint>

#include "assets/GLTextureAsset.h"

namespace BK::Asset {

// Load leaves width and height 0; the video decoder keeps its frame size there.
class Texture : public GLTextureAsset {
public:
    explicit Texture(std::string path) : GLTextureAsset(std::move(path)) {}

    // Loads another file into this texture, keeping path: how a default stands in for a missing one.
    bool LoadFrom(const std::string& file) override;
};

// Anisotropic filtering for the texture bound at target: 8, or the driver's maximum when
// that is lower.
void ApplyAnisotropy(uint32_t target);

}  // namespace BK::Asset
