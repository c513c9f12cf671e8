// Base of the assets that are one GL texture (Texture, Sprite): the texture name and size, loading
// from the asset's own path or from another file (how a default stands in), and the release.
// Depends on assets/IAsset.h.
#pragma once

#include <cstdint>
#include <string>

#include "assets/IAsset.h"

namespace BK::Asset {

class GLTextureAsset : public IAsset {
public:
    explicit GLTextureAsset(std::string path) : IAsset(std::move(path)) {}
    ~GLTextureAsset() override;

    // Loads the file at path; true when a GL texture was created.
    bool Load() override { return LoadFrom(path); }
    // Loads another file into this asset, keeping path.
    virtual bool LoadFrom(const std::string& file) = 0;
    // Deletes the GL texture. The name is forgotten with it, since GL may hand it out again.
    void Unload() override;

    uint32_t id = 0;  // GL texture name, 0 when there is none
    // The file at path could not be loaded and the white default was loaded instead. Users of a
    // map whose neutral value is not white (normal, emissive) put their own default in its place.
    bool standsIn = false;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace BK::Asset
