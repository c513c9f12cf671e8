// Shader asset: reads a GLSL file as text.
#include "assets/Shader.h"

#include "assets/FileBytes.h"
#include "platform/Log.h"
#include "platform/Path.h"

namespace BK::Asset {

bool Shader::Load() {
    // Emptied before the read, so a reload that fails leaves an empty source and not the text of
    // an earlier load; the log names the path as given.
    source.clear();
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(Platform::NativePath(path), bytes)) {
        Platform::Log(Platform::LogLevel::Error, "Shader file missing: %s\n", path.c_str());
        return true;
    }
    source.assign(bytes.begin(), bytes.end());
    return true;
}

void Shader::Unload() {
    source.clear();
}

}  // namespace BK::Asset
