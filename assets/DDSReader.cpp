// DDS parsing, GL upload and CPU decoding of DXT1/3/5 blocks.
//
// Sections: parsing, uncompressed conversion, block decoding, upload.
#include "assets/DDSReader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "assets/DDSFormat.h"

namespace BK::Asset::DDS {

namespace {

// Larger than any texture GL gives us; keeps every size computation far from overflow.
constexpr uint32_t MaxSide = 16384;

// Assembles the value byte by byte, so p needs no alignment and the result does not depend on the
// machine's byte order.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Halving the longer side down to 1 takes as many levels as that side has bits: 256 x 64 gives 9
// levels, 256 down to 1.
uint32_t FullChainLength(uint32_t width, uint32_t height) {
    return static_cast<uint32_t>(std::bit_width(std::max(width, height)));
}

size_t BlockBytes(Format format) {
    return format == Format::DXT1 ? 8 : 16;
}

// Size in the file, not in Image::data. Compressed sides round up to whole 4 x 4 blocks, so a 5 x
// 5 DXT1 level takes 2 * 2 * 8 = 32 bytes and a 1 x 1 level still takes a full block.
// bytesPerPixel matters only for RGBA8.
size_t StoredSize(Format format, uint32_t bytesPerPixel, int32_t width, int32_t height) {
    if (format == Format::RGBA8)
        return static_cast<size_t>(width) * height * bytesPerPixel;
    return static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * BlockBytes(format);
}

// One channel of an uncompressed pixel scaled to 8 bits; `absent` when the file has no mask for it.
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t absent) {
    if (mask == 0)
        return absent;
    const int shift = std::countr_zero(mask);
    // In 64 bits: a mask wider than 24 bits times 255 does not fit in 32.
    const uint64_t max = mask >> shift;
    const uint64_t value = (pixel & mask) >> shift;
    // Adding max / 2 rounds to nearest. With a five-bit mask max is 31, so a value of 16 gives
    // (4080 + 15) / 31 = 132, and 31 gives exactly 255. The mask is not 0 here, so max is at least
    // 1.
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

void ConvertUncompressed(const uint8_t* source, size_t pixels, uint32_t bytesPerPixel, const PixelFormat& pf,
                         uint8_t* target) {
    const bool luminance = (pf.flags & PixelLuminance) != 0;
    // Without the alpha flag the file's alpha mask is ignored. The 0 then makes Channel return
    // 255, so such pixels come out opaque.
    const uint32_t alphaMask = (pf.flags & PixelAlphaPixels) ? pf.alphaMask : 0;
    for (size_t i = 0; i < pixels; ++i) {
        // Builds the pixel with its first byte lowest, because the masks apply to the
        // little-endian value. With fewer than four bytes per pixel the upper bits stay 0.
        uint32_t pixel = 0;
        for (uint32_t b = 0; b < bytesPerPixel; ++b)
            pixel |= static_cast<uint32_t>(source[i * bytesPerPixel + b]) << (8 * b);
        uint8_t* out = target + i * 4;
        out[0] = Channel(pixel, pf.redMask, 0);
        // A luminance file carries its grey value under the red mask, so it is copied to green and
        // blue.
        out[1] = luminance ? out[0] : Channel(pixel, pf.greenMask, 0);
        out[2] = luminance ? out[0] : Channel(pixel, pf.blueMask, 0);
        out[3] = Channel(pixel, alphaMask, 255);
    }
}

struct Rgb {
    int r, g, b;
};

Rgb Expand565(uint32_t c) {
    const int r = static_cast<int>((c >> 11) & 31);
    const int g = static_cast<int>((c >> 5) & 63);
    const int b = static_cast<int>(c & 31);
    // Repeating the top bits in the low ones stretches the range to the full 0 to 255: red 31
    // becomes 248 | 7 = 255 and red 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Writes the 16 texels of a colour block as RGBA into block[16][4]. DXT1 has the three-colour mode
// with transparent black; DXT3 and DXT5 always interpolate four colours.
void DecodeColorBlock(const uint8_t* p, bool dxt1, uint8_t block[16][4]) {
    const uint32_t c0 = p[0] | p[1] << 8;
    const uint32_t c1 = p[2] | p[3] << 8;
    const Rgb a = Expand565(c0);
    const Rgb b = Expand565(c1);
    int palette[4][4] = {{a.r, a.g, a.b, 255}, {b.r, b.g, b.b, 255}, {}, {}};
    // In DXT1 the order of the raw 16-bit endpoints selects the mode, and equal endpoints take the
    // three-colour one. White then black gives greys of 170 and 85; black then white gives a
    // single grey of 127 plus transparent black.
    if (!dxt1 || c0 > c1) {
        for (int k = 0; k < 3; ++k) {
            const int x = k == 0 ? a.r : k == 1 ? a.g : a.b;
            const int y = k == 0 ? b.r : k == 1 ? b.g : b.b;
            palette[2][k] = (2 * x + y) / 3;
            palette[3][k] = (x + 2 * y) / 3;
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        palette[2][0] = (a.r + b.r) / 2;
        palette[2][1] = (a.g + b.g) / 2;
        palette[2][2] = (a.b + b.b) / 2;
        palette[2][3] = 255;
        // palette[3] stays transparent black
    }
    const uint32_t indices = ReadU32(p + 4);
    // Each texel has a two-bit index, lowest bits first, running left to right and then down:
    // texel 5, the second of the second row, uses bits 10 and 11.
    for (int t = 0; t < 16; ++t) {
        const int index = (indices >> (2 * t)) & 3;
        for (int k = 0; k < 4; ++k)
            block[t][k] = static_cast<uint8_t>(palette[index][k]);
    }
}

// Replaces only the alpha byte, so it must run after DecodeColorBlock, which writes 255 there.
void DecodeExplicitAlpha(const uint8_t* p, uint8_t block[16][4]) {
    for (int t = 0; t < 16; ++t) {
        // Two texels share a byte, the even one in the low half. Multiplying by 17 maps 0 to 15
        // onto 0 to 255 exactly: 8 becomes 136.
        const int nibble = (p[t / 2] >> (4 * (t % 2))) & 15;
        block[t][3] = static_cast<uint8_t>(nibble * 17);
    }
}

// Like DecodeExplicitAlpha, this overwrites the alpha left by DecodeColorBlock and must follow it.
void DecodeInterpolatedAlpha(const uint8_t* p, uint8_t block[16][4]) {
    const int a0 = p[0];
    const int a1 = p[1];
    int palette[8] = {a0, a1};
    // The endpoint order selects the palette. 200 then 60 gives six steps between them, the first
    // (6 * 200 + 60) / 7 = 180. 60 then 200 gives four steps, the first (4 * 60 + 200) / 5 = 88,
    // and leaves the last two entries for exact 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // The 16 three-bit indices fill 48 bits and cross byte borders: texel 5 uses bits 15 to 17,
    // from the second and third bytes. Joining all six bytes first lets one shift reach any of
    // them.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(p[2 + i]) << (8 * i);
    for (int t = 0; t < 16; ++t)
        block[t][3] = static_cast<uint8_t>(palette[(bits >> (3 * t)) & 7]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parsing

bool HasMagic(const std::vector<uint8_t>& file) {
    return file.size() >= 4 && ReadU32(file.data()) == Magic;
}

bool Parse(const std::vector<uint8_t>& file, Image& image, std::string& error) {
    // Clears whatever the caller's image held, so the early returns below leave it empty.
    image = Image{};
    // The size test guarantees that the header copy below stays inside the file and that the data
    // offset is not past its end.
    if (file.size() < DataOffset || !HasMagic(file)) {
        error = "not a DDS file";
        return false;
    }
    Header header;
    std::memcpy(&header, file.data() + 4, sizeof(Header));  // DDS is little-endian, as we are
    const PixelFormat& pf = header.pixelFormat;
    if (header.size != sizeof(Header) || pf.size != sizeof(PixelFormat)) {
        error = "malformed DDS header";
        return false;
    }
    if (header.width == 0 || header.height == 0 || header.width > MaxSide || header.height > MaxSide) {
        error = "unsupported DDS size";
        return false;
    }
    if (header.caps2 & Caps2Volume) {
        error = "volume textures are not supported";
        return false;
    }
    const bool cubeMap = (header.caps2 & Caps2CubeMap) != 0;
    // The face loop below expects six equally sized faces one after another, so a file that
    // declares only some of them is refused.
    if (cubeMap && ((header.caps2 & Caps2AllFaces) != Caps2AllFaces || header.width != header.height)) {
        error = "a cube map needs six square faces";
        return false;
    }

    Format format = Format::RGBA8;
    uint32_t bytesPerPixel = 0;
    // The FourCC flag takes precedence over the RGB and luminance flags. bytesPerPixel stays 0 for
    // compressed formats, where StoredSize does not use it.
    if (pf.flags & PixelFourCC) {
        if (pf.fourCC == FourCCDXT1)
            format = Format::DXT1;
        else if (pf.fourCC == FourCCDXT3)
            format = Format::DXT3;
        else if (pf.fourCC == FourCCDXT5)
            format = Format::DXT5;
        else {
            error = "unsupported DDS compression";
            return false;
        }
    } else if ((pf.flags & (PixelRGB | PixelLuminance)) && pf.rgbBitCount % 8 == 0 && pf.rgbBitCount >= 8 &&
               pf.rgbBitCount <= 32) {
        bytesPerPixel = pf.rgbBitCount / 8;
    } else {
        error = "unsupported DDS pixel format";
        return false;
    }

    uint32_t levels = (header.flags & FlagMipMapCount) && header.mipMapCount > 0 ? header.mipMapCount : 1;
    // Caps the header's count at the chain down to 1 x 1. With sides of at most 16384 that is 15
    // levels, which also keeps the shifts by level below in range.
    levels = std::min(levels, FullChainLength(header.width, header.height));

    image.format = format;
    image.width = static_cast<int32_t>(header.width);
    image.height = static_cast<int32_t>(header.height);
    image.levels = levels;
    image.cubeMap = cubeMap;

    // Two offsets run side by side: stored through the file and kept through image.data. They
    // advance differently for uncompressed files, since a 2 x 2 level of 24-bit pixels takes 12
    // bytes in the file but 16 once converted.
    size_t stored = DataOffset;
    size_t kept = 0;
    for (uint32_t face = 0; face < image.Faces(); ++face) {
        for (uint32_t level = 0; level < levels; ++level) {
            const int32_t w = std::max(1, image.width >> level);
            const int32_t h = std::max(1, image.height >> level);
            const size_t size = StoredSize(format, bytesPerPixel, w, h);
            // Written as a subtraction because stored never exceeds the file size: it starts at
            // DataOffset, checked above, and grows only after this test passes.
            if (file.size() - stored < size) {
                image = Image{};
                error = "DDS file is shorter than its header says";
                return false;
            }
            const size_t keptSize = format == Format::RGBA8 ? static_cast<size_t>(w) * h * 4 : size;
            image.surfaces.push_back({kept, keptSize, w, h});
            stored += size;
            kept += keptSize;
        }
    }

    // Allocated only after every surface was found to fit in the file, so a short file claiming
    // large sides fails before this. The second pass then walks the surfaces in the same order and
    // needs no checks of its own.
    image.data.resize(kept);
    stored = DataOffset;
    for (const Surface& surface : image.surfaces) {
        if (format == Format::RGBA8) {
            const size_t pixels = static_cast<size_t>(surface.width) * surface.height;
            ConvertUncompressed(file.data() + stored, pixels, bytesPerPixel, pf, image.data.data() + surface.offset);
            stored += pixels * bytesPerPixel;
        } else {
            std::memcpy(image.data.data() + surface.offset, file.data() + stored, surface.size);
            stored += surface.size;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Block decoding

std::vector<uint8_t> DecodeRGBA(const Image& image, uint32_t face, uint32_t level) {
    // At does no range check: face must be below Faces() and level below levels, in an image that
    // Parse has filled.
    const Surface& surface = image.At(face, level);
    const uint8_t* source = image.data.data() + surface.offset;
    if (image.format == Format::RGBA8)
        return std::vector<uint8_t>(source, source + surface.size);

    std::vector<uint8_t> pixels(static_cast<size_t>(surface.width) * surface.height * 4);
    const int32_t blocksX = (surface.width + 3) / 4;
    const int32_t blocksY = (surface.height + 3) / 4;
    const size_t blockBytes = BlockBytes(image.format);
    for (int32_t by = 0; by < blocksY; ++by) {
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            // Blocks are stored row by row. In an 8 x 8 DXT5 surface the block at column 1, row 1
            // is number 3 and starts at byte 48.
            const uint8_t* p = source + (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
            uint8_t block[16][4];
            if (image.format == Format::DXT1) {
                DecodeColorBlock(p, true, block);
            } else {
                // DXT3 and DXT5 blocks hold 8 bytes of alpha followed by 8 bytes of colour.
                DecodeColorBlock(p + 8, false, block);
                if (image.format == Format::DXT3)
                    DecodeExplicitAlpha(p, block);
                else
                    DecodeInterpolatedAlpha(p, block);
            }
            // Blocks overhang the edges of surfaces whose sides are not multiples of four.
            for (int t = 0; t < 16; ++t) {
                // On a surface 6 wide, the second block covers x from 4 to 7, and its texels at 6
                // and 7 are dropped.
                const int32_t x = bx * 4 + t % 4;
                const int32_t y = by * 4 + t / 4;
                if (x < surface.width && y < surface.height)
                    std::memcpy(&pixels[(static_cast<size_t>(y) * surface.width + x) * 4], block[t], 4);
            }
        }
    }
    return pixels;
}

// ---------------------------------------------------------------------------------------------
// Upload

void Upload(const Image& image, uint32_t target) {
    // Stays 0 for RGBA8, which is how the loop below picks the uncompressed upload.
    GLenum compressed = 0;
    switch (image.format) {
        case Format::DXT1:
            compressed = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
            break;
        case Format::DXT3:
            compressed = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
            break;
        case Format::DXT5:
            compressed = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            break;
        case Format::RGBA8:
            break;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t face = 0; face < image.Faces(); ++face) {
        // GL numbers the six face targets consecutively from +X, in the same order as the faces in
        // the file, so adding the index is enough.
        const GLenum faceTarget = image.cubeMap ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
        for (uint32_t level = 0; level < image.levels; ++level) {
            const Surface& s = image.At(face, level);
            const uint8_t* pixels = image.data.data() + s.offset;
            if (compressed)
                glCompressedTexImage2D(faceTarget, static_cast<GLint>(level), compressed, s.width, s.height, 0,
                                       static_cast<GLsizei>(s.size), pixels);
            else
                glTexImage2D(faceTarget, static_cast<GLint>(level), GL_RGBA8, s.width, s.height, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, pixels);
        }
    }
    // A file with only some of the levels would otherwise leave the texture incomplete.
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // The limit is an index, not a count: three stored levels give 2. It also lets a file with a
    // single level be complete without mipmaps.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(image.levels) - 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace BK::Asset::DDS
