// The DDS file layout: the "DDS " magic, the 124-byte header with its pixel format, and the
// flag values the reader and the default-asset tool use. Depends on the C++ standard library only.
#pragma once

#include <cstdint>

namespace BK::Asset::DDS {

inline constexpr uint32_t Magic = 0x20534444;  // "DDS "

inline constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

inline constexpr uint32_t FourCCDXT1 = MakeFourCC('D', 'X', 'T', '1');
inline constexpr uint32_t FourCCDXT3 = MakeFourCC('D', 'X', 'T', '3');
inline constexpr uint32_t FourCCDXT5 = MakeFourCC('D', 'X', 'T', '5');

// Header flags.
inline constexpr uint32_t FlagCaps = 0x1;
inline constexpr uint32_t FlagHeight = 0x2;
inline constexpr uint32_t FlagWidth = 0x4;
inline constexpr uint32_t FlagPitch = 0x8;
inline constexpr uint32_t FlagPixelFormat = 0x1000;
inline constexpr uint32_t FlagMipMapCount = 0x20000;
inline constexpr uint32_t FlagLinearSize = 0x80000;

// Pixel format flags.
inline constexpr uint32_t PixelAlphaPixels = 0x1;
inline constexpr uint32_t PixelFourCC = 0x4;
inline constexpr uint32_t PixelRGB = 0x40;
inline constexpr uint32_t PixelLuminance = 0x20000;

// Capabilities.
inline constexpr uint32_t CapsComplex = 0x8;
inline constexpr uint32_t CapsTexture = 0x1000;
inline constexpr uint32_t CapsMipMap = 0x400000;
inline constexpr uint32_t Caps2CubeMap = 0x200;
inline constexpr uint32_t Caps2AllFaces = 0xFC00;  // +X, -X, +Y, -Y, +Z, -Z
inline constexpr uint32_t Caps2Volume = 0x200000;

struct PixelFormat {
    uint32_t size = 32;
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

struct Header {
    uint32_t size = 124;
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t pitchOrLinearSize = 0;
    uint32_t depth = 0;
    uint32_t mipMapCount = 0;
    uint32_t reserved1[11] = {};
    PixelFormat pixelFormat;
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    uint32_t caps3 = 0;
    uint32_t caps4 = 0;
    uint32_t reserved2 = 0;
};

static_assert(sizeof(PixelFormat) == 32 && sizeof(Header) == 124, "DDS header layout");

// Size of the magic and the header: where the pixel data starts.
inline constexpr uint32_t DataOffset = 4 + sizeof(Header);

}  // namespace BK::Asset::DDS
