// Sprite asset: a GL texture from any supported image, without mip levels, keeping the image
// size. Depends on assets/IAsset.h and OpenGL (epoxy).
#pragma once

#include <cstdint>

#include "assets/IAsset.h"

namespace BK::Asset {

class Sprite : public IAsset {
public:
    explicit Sprite(std::string path) : IAsset(std::move(path)) {}
    ~Sprite() override;

    // Image loading is not built yet: no GL texture is made and the result is false.
    bool Load() override;
    // Deletes the GL texture.
    void Unload() override;

    uint32_t id = 0;  // GL texture name, 0 when there is none
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace BK::Asset
