// Our DDS reader: parses a DDS file (2D or cube map; DXT1, DXT3, DXT5 or uncompressed RGB(A),
// with its stored mip levels), uploads it to GL as stored, and decodes a level to RGBA8 on the CPU
// where the pixels themselves are needed (sprites, cube-map strips). Every size is checked against
// the file before anything is read. Depends on assets/DDSFormat.h and OpenGL (epoxy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace BK::Asset::DDS {

enum class Format {
    DXT1,
    DXT3,
    DXT5,
    RGBA8,  // uncompressed files, converted to R, G, B, A bytes while parsing
};

struct Surface {
    size_t offset = 0;  // into Image::data
    size_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct Image {
    Format format = Format::RGBA8;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t levels = 0;   // mip levels stored per face
    bool cubeMap = false;  // six faces in the order +X, -X, +Y, -Y, +Z, -Z
    std::vector<uint8_t> data;
    std::vector<Surface> surfaces;  // face-major: face * levels + level

    uint32_t Faces() const { return cubeMap ? 6u : 1u; }
    const Surface& At(uint32_t face, uint32_t level) const { return surfaces[face * levels + level]; }
};

// True when the bytes start with the DDS magic.
bool HasMagic(const std::vector<uint8_t>& file);

// Parses a whole file. False, with the reason in error, for anything it does not support or
// that does not fit in the file; image is then left empty.
bool Parse(const std::vector<uint8_t>& file, Image& image, std::string& error);

// Decodes one surface to width * height * 4 bytes of R, G, B, A.
std::vector<uint8_t> DecodeRGBA(const Image& image, uint32_t face, uint32_t level);

// Uploads every stored level into the texture bound at target (GL_TEXTURE_2D, or one cube face
// target per face for GL_TEXTURE_CUBE_MAP) and limits the texture to those levels.
void Upload(const Image& image, uint32_t target);

}  // namespace BK::Asset::DDS
