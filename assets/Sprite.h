// Sprite asset: a GL texture from any image the loaders read by content (PNG, JPEG, BMP, TGA and
// the rest of stb_image, or DDS through our reader), with premultiplied alpha, no mip levels, and
// the image size kept. Depends on assets/GLTextureAsset.h, assets/ImageFile.h and OpenGL (epoxy).
#pragma once

#include <cstdint>

#include "assets/GLTextureAsset.h"

namespace BK::Asset {

class Sprite : public GLTextureAsset {
public:
    explicit Sprite(std::string path) : GLTextureAsset(std::move(path)) {}

    // Loads another file into this sprite, keeping path: how a default stands in for a missing one.
    bool LoadFrom(const std::string& file) override;
};

}  // namespace BK::Asset
