// Sprite asset: decoded on the CPU, premultiplied, uploaded as one level.
#include "assets/Sprite.h"

#include <epoxy/gl.h>

#include "assets/ImageFile.h"
#include "assets/Texture.h"
#include "platform/Path.h"

namespace BK::Asset {

bool Sprite::LoadFrom(const std::string& file) {
    Unload();
    DecodedImage image;
    if (!DecodeImageFile(Platform::NativePath(file), image))
        return false;
    // Has to come before the upload. Linear filtering then blends colours already weighted by
    // alpha, so hidden colours of transparent texels do not bleed into the edges.
    PremultiplyAlpha(image);

    const GLenum format = PixelFormatOf(image.channels);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are read back to back: 5 pixels of 3 channels take 15 bytes, which an alignment of 4
    // would read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only level 0 is uploaded, and this limit makes the texture complete without further levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ApplyAnisotropy(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    id = name;
    width = image.width;
    height = image.height;
    return id != 0;
}

}  // namespace BK::Asset
