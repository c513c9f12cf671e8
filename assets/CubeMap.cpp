// Cube-map loading and the single-image splitter.
#include "assets/CubeMap.h"

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "assets/DDSReader.h"
#include "assets/FileBytes.h"
#include "assets/ImageFile.h"
#include "platform/Path.h"

namespace BK::Asset {

namespace {

// Strip order north, south, west, east, up, down as GL face targets.
constexpr GLenum StripFaceTargets[6] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
    GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
};

// The texture stays bound on return: the callers' uploads and parameter calls act on whatever is
// bound to GL_TEXTURE_CUBE_MAP, until FinishCubeTexture unbinds it.
GLuint NewCubeTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    return name;
}

// Acts on the bound texture and unbinds it at the end, so it has to come after the uploads and
// every other parameter call.
void FinishCubeTexture(bool mipmapped) {
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

uint32_t UploadStrip(const DecodedImage& image) {
    // The ratio must be exact: 3072 x 512 is a row and 512 x 3072 a column, both with side 512.
    // DecodeImageBytes refuses empty images, so the two tests cannot both hold.
    const bool row = image.width == image.height * 6;
    const bool column = image.height == image.width * 6;
    if (!row && !column)
        return 0;
    const int32_t side = row ? image.height : image.width;
    const size_t pixelBytes = static_cast<size_t>(image.channels);
    const size_t faceRow = static_cast<size_t>(side) * pixelBytes;
    const size_t imageRow = static_cast<size_t>(image.width) * pixelBytes;

    const GLuint name = NewCubeTexture();
    const GLenum format = PixelFormatOf(image.channels);
    std::vector<uint8_t> face(faceRow * side);
    // Face rows are packed without padding. With side 5 and three channels a row is 15 bytes,
    // which GL would take as 16 under its default alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int32_t f = 0; f < 6; ++f) {
        // Face f starts f sides to the right (row) or f sides down (column).
        const size_t origin = row ? f * faceRow : static_cast<size_t>(f) * side * imageRow;
        // In a 3072 x 512 RGB row, faceRow is 1536 and imageRow 9216, so face 2 starts at byte
        // 3072 and each further row lies 9216 bytes on. In a column, imageRow equals faceRow.
        for (int32_t y = 0; y < side; ++y)
            std::memcpy(&face[y * faceRow], &image.pixels[origin + y * imageRow], faceRow);
        glTexImage2D(StripFaceTargets[f], 0, static_cast<GLint>(format), side, side, 0, format, GL_UNSIGNED_BYTE,
                     face.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only level 0 is uploaded. The limit must be set while the texture is still bound.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
    FinishCubeTexture(false);
    return name;
}

}  // namespace

uint32_t LoadCubeMap(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(Platform::NativePath(path), bytes))
        return 0;
    if (DDS::HasMagic(bytes)) {
        DDS::Image dds;
        std::string error;
        if (!DDS::Parse(bytes, dds, error))
            return 0;
        // A DDS file without a cube map falls through to the strip path, where DecodeImageBytes
        // parses the same bytes again.
        if (dds.cubeMap) {
            const GLuint name = NewCubeTexture();
            DDS::Upload(dds, GL_TEXTURE_CUBE_MAP);
            FinishCubeTexture(dds.levels > 1);
            return name;
        }
    }
    DecodedImage image;
    if (!DecodeImageBytes(bytes, image))
        return 0;
    return UploadStrip(image);
}

}  // namespace BK::Asset
