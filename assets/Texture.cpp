// Texture asset: DDS upload with the file's mip levels, trilinear filtering and anisotropy.
#include "assets/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "assets/DDSReader.h"
#include "assets/FileBytes.h"
#include "platform/Path.h"

namespace BK::Asset {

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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ApplyAnisotropy(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    id = name;
    return id != 0;
}

}  // namespace BK::Asset
