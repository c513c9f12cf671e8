// Shader asset: reads a GLSL file as text.
#include "assets/Shader.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/Path.h"

namespace BK::Asset {

bool Shader::Load() {
    source.clear();
    std::ifstream in(Platform::NativePath(path), std::ios::binary);
    if (!in) {
        std::printf("Shader file missing: %s\n", path.c_str());
        return true;
    }
    source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void Shader::Unload() {
    source.clear();
}

}  // namespace BK::Asset
