// Image decoding by content: DDS through our reader, everything else through stb_image.
#include "assets/ImageFile.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include <climits>
#include <cstring>

#include "assets/DDSReader.h"
#include "assets/FileBytes.h"
#include "platform/Log.h"

namespace BK::Asset {

bool DecodeImageFile(const std::string& nativePath, DecodedImage& image) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(nativePath, bytes)) {
        // DecodeImageBytes clears the image itself, but it is not reached here, so an earlier
        // result has to be dropped by hand.
        image = DecodedImage{};
        return false;
    }
    return DecodeImageBytes(bytes, image);
}

namespace {

// Logs the reason for a refusal, so callers only return false. A side equal to MaxImageSide still
// passes.
bool SidesFit(int width, int height) {
    if (width <= 0 || height <= 0) {
        Platform::Log(Platform::LogLevel::Error, "An image of %d x %d pixels is refused: it holds no pixels.\n", width,
                      height);
        return false;
    }
    if (width <= MaxImageSide && height <= MaxImageSide)
        return true;
    Platform::Log(Platform::LogLevel::Error, "An image of %d x %d pixels is refused: its sides may be at most %d.\n",
                  width, height, MaxImageSide);
    return false;
}

}  // namespace

bool DecodeImageBytes(const std::vector<uint8_t>& bytes, DecodedImage& image) {
    image = DecodedImage{};
    // stb_image takes the length as an int, so a larger buffer could not be passed on correctly.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX))
        return false;

    if (DDS::HasMagic(bytes)) {
        DDS::Image dds;
        std::string error;
        if (!DDS::Parse(bytes, dds, error))  // which refuses the same sides
            return false;
        image.width = dds.width;
        image.height = dds.height;
        image.channels = 4;
        // Takes the first face at its largest level; further faces and mip levels are ignored. The
        // result has four channels even when the file stores no alpha.
        image.pixels = DDS::DecodeRGBA(dds, 0, 0);
        return true;
    }

    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads only the header, so oversized images are refused before stb_image allocates their
    // pixels.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) ||
        !SidesFit(width, height))
        return false;
    // The final 0 asks for the file's own channel count, so channels also describes the returned
    // buffer.
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 0);
    // The decoder may see another size than the header promised.
    if (!pixels || !SidesFit(width, height)) {
        stbi_image_free(pixels);
        return false;
    }
    image.width = width;
    image.height = height;
    image.channels = channels;
    // Copies the pixels into the vector so that stb_image's buffer can be released here. The cast
    // comes first so that the product is computed in size_t.
    image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * channels);
    stbi_image_free(pixels);
    return true;
}

void PremultiplyAlpha(DecodedImage& image) {
    if (image.channels != 2 && image.channels != 4)
        return;
    const int32_t alphaIndex = image.channels - 1;
    // The bound skips an incomplete last pixel instead of reading past the end.
    for (size_t i = 0; i + image.channels <= image.pixels.size(); i += image.channels) {
        const unsigned alpha = image.pixels[i + alphaIndex];
        // Alpha itself is left as it is. Adding 127 rounds to nearest: colour 200 at alpha 128
        // gives (25600 + 127) / 255 = 100. Running this twice would darken the image again.
        for (int32_t c = 0; c < alphaIndex; ++c)
            image.pixels[i + c] = static_cast<uint8_t>((image.pixels[i + c] * alpha + 127) / 255);
    }
}

uint32_t PixelFormatOf(int32_t channels) {
    switch (channels) {
        case 1:
            return GL_LUMINANCE;
        case 2:
            return GL_LUMINANCE_ALPHA;
        case 3:
            return GL_RGB;
        // Any count other than 1, 2 or 3 is treated as four channels.
        default:
            return GL_RGBA;
    }
}

}  // namespace BK::Asset
