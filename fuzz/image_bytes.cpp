// Fuzz target of the image decoder (assets/ImageFile.cpp): any bytes as a sprite or sky image,
// through stb_image or the DDS reader by content. Nothing may crash or be asked for beyond the
// side limit; an accepted image holds exactly its pixels.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "assets/ImageFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    BK::Asset::DecodedImage image;
    if (!BK::Asset::DecodeImageBytes(bytes, image))
        return 0;
    Fuzz::Check(image.width > 0 && image.height > 0, "an accepted image has pixels");
    Fuzz::Check(image.width <= BK::Asset::MaxImageSide && image.height <= BK::Asset::MaxImageSide,
                "sides within the limit");
    Fuzz::Check(image.channels >= 1 && image.channels <= 4, "one to four channels");
    Fuzz::Check(image.pixels.size() == static_cast<size_t>(image.width) * image.height * image.channels,
                "the pixel buffer fits the size");
    BK::Asset::PremultiplyAlpha(image);
    return 0;
}
