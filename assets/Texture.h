// Texture asset: a GL texture from the DDS data of a ".bkt" file (read by content, uploaded with
// its stored mip levels), or a texture that the video decoder sizes and fills itself.
// Depends on assets/IAsset.h, assets/DDSReader.h, platform/Path.h and OpenGL (epoxy).
#pragma once

#include <cstdint>

#include "assets/IAsset.h"

namespace BK::Asset {

class Texture : public IAsset {
public:
    explicit Texture(std::string path) : IAsset(std::move(path)) {}
    ~Texture() override;

    // Loads the file at path; true when a GL texture was created.
    bool Load() override;
    // Loads another file into this texture, keeping path: how a default stands in for a missing one.
    bool LoadFrom(const std::string& file);
    // Deletes the GL texture. The name is forgotten with it, since GL may hand it out again.
    void Unload() override;

    uint32_t id = 0;    // GL texture name, 0 when there is none
    int32_t width = 0;  // left 0 by Load; the video decoder keeps its frame size here
    int32_t height = 0;
};

// Anisotropic filtering for the texture bound at target: the larger of the driver's maximum and 8.
void ApplyAnisotropy(uint32_t target);

}  // namespace BK::Asset
