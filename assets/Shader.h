// Shader asset: the GLSL text of one source file. Depends on assets/IAsset.h and platform/Path.h.
#pragma once

#include "assets/IAsset.h"

namespace BK::Asset {

class Shader : public IAsset {
public:
    explicit Shader(std::string path) : IAsset(std::move(path)) {}

    // Reads the whole file into source; a file that cannot be opened is reported and leaves the
    // source empty, so its compile fails with a log. Always true.
    bool Load() override;
    // Empties the source.
    void Unload() override;

    std::string source;
};

}  // namespace BK::Asset
