// Triangle mesh asset loaded from a ".bkm" model file. Depends on assets/IAsset.h.
#pragma once

#include "assets/IAsset.h"

namespace BK::Asset {

class Mesh : public IAsset {
public:
    explicit Mesh(std::string path) : IAsset(std::move(path)) {}

    // Mesh import is not built yet: nothing is loaded and the result is false.
    bool Load() override;
    void Unload() override {}
};

}  // namespace BK::Asset
