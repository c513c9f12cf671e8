// Decoded images for sprites and cube-map strips: stb_image for the common formats, our DDS reader
// (first surface, decoded on the CPU) for DDS, recognised by content rather than by file name.
// Depends on assets/DDSReader.h, stb_image and OpenGL (epoxy).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace BK::Asset {

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;         // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    std::vector<uint8_t> pixels;  // rows top to bottom, tightly packed
};

// The longest side decoded. A few header bytes can claim any size, so the size is read first
// and a larger image is refused with a message before anything is allocated for its pixels.
inline constexpr int32_t MaxImageSide = 16384;

// Decodes the file in its own channel count; false when it is missing, no loader reads it, or a
// side is 0 or over MaxImageSide (a message says which).
bool DecodeImageFile(const std::string& nativePath, DecodedImage& image);
// The same for a file already in memory.
bool DecodeImageBytes(const std::vector<uint8_t>& bytes, DecodedImage& image);

// Multiplies the colour channels by alpha (images with 2 or 4 channels).
void PremultiplyAlpha(DecodedImage& image);

// The GL pixel format of a channel count (GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA).
uint32_t PixelFormatOf(int32_t channels);

}  // namespace BK::Asset
