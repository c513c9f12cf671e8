// Texture asset: DDS upload with the file's mip levels, trilinear filtering and anisotropy (none
// for a texture of one colour).
#include "assets/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/DDSReader.h"
#include "assets/FileBytes.h"
#include "platform/Path.h"

namespace BK::Asset {

namespace {

size_t BlockBytes(DDS::Format format) {
    return format == DDS::Format::DXT1 ? 8 : 16;
}

// True when every texel of every stored level holds the same value (colour and alpha): then any
// filter reads that value everywhere. Compressed levels count when all their blocks are the same
// bytes and that block decodes to one value.
bool OfOneValue(const DDS::Image& image) {
    if (image.surfaces.empty() || image.data.empty())
        return false;
    const uint8_t* first = image.data.data() + image.surfaces.front().offset;
    const size_t unit = image.format == DDS::Format::RGBA8 ? 4 : BlockBytes(image.format);
    for (const DDS::Surface& surface : image.surfaces) {
        if (surface.size < unit)
            return false;
        const uint8_t* data = image.data.data() + surface.offset;
        for (size_t at = 0; at + unit <= surface.size; at += unit) {
            if (std::memcmp(data + at, first, unit) != 0)
                return false;
        }
    }
    if (image.format == DDS::Format::RGBA8)
        return true;
    // Level 0 uses the most texels of the one block; smaller levels use some of them.
    const std::vector<uint8_t> texels = DDS::DecodeRGBA(image, 0, 0);
    for (size_t at = 4; at + 4 <= texels.size(); at += 4) {
        if (std::memcmp(texels.data() + at, texels.data(), 4) != 0)
            return false;
    }
    return !texels.empty();
}

}  // namespace

void ApplyAnisotropy(uint32_t target) {
    if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        return;
    GLfloat maximum = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(maximum, 8.0f));
}

bool Texture::LoadFrom(const std::string& file) {
    Unload();
    std::vector<uint8_t> bytes;
    DDS::Image image;
    std::string error;
    if (!ReadFileBytes(Platform::NativePath(file), bytes) || !DDS::Parse(bytes, image, error) || image.cubeMap)
        return false;

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    DDS::Upload(image, GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A texture of one value reads the same through any filter: it is read unfiltered, which
    // software GL does far faster than with anisotropy (the default material maps are such).
    const bool oneValue = OfOneValue(image);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, oneValue ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, oneValue ? GL_NEAREST : GL_LINEAR);
    if (!oneValue)
        ApplyAnisotropy(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    id = name;
    return id != 0;
}

}  // namespace BK::Asset
