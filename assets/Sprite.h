// Sprite asset: a GL texture from any image the loaders read by content (PNG, JPEG, BMP, TGA and
// the rest of stb_image, or DDS through our reader), with premultiplied alpha, no mip levels, and
// the image size kept. Depends on assets/IAsset.h, assets/ImageFile.h and OpenGL (epoxy).
#pragma once

#include <cstdint>

#include "assets/IAsset.h"

namespace BK::Asset {

class Sprite : public IAsset {
public:
    explicit Sprite(std::string path) : IAsset(std::move(path)) {}
    ~Sprite() override;

    // Loads the image at path; true when a GL texture was created.
    bool Load() override;
    // Loads another file into this sprite, keeping path: how a default stands in for a missing one.
    bool LoadFrom(const std::string& file);
    // Deletes the GL texture and forgets its name.
    void Unload() override;

    uint32_t id = 0;  // GL texture name, 0 when there is none
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace BK::Asset
