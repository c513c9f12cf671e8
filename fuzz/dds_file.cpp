// Fuzz target of the DDS reader (assets/DDSReader.cpp): any bytes as a ".bkt" texture. Parsing
// must refuse what does not fit in the file; every surface of an accepted file decodes to
// exactly its RGBA pixels without reading outside the file.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "assets/DDSReader.h"

namespace DDS = BK::Asset::DDS;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    DDS::Image image;
    std::string error;
    if (!DDS::Parse(bytes, image, error))
        return 0;
    Fuzz::Check(image.surfaces.size() == static_cast<size_t>(image.Faces()) * image.levels, "one surface per level");
    for (uint32_t face = 0; face < image.Faces(); ++face) {
        for (uint32_t level = 0; level < image.levels; ++level) {
            const DDS::Surface& surface = image.At(face, level);
            Fuzz::Check(surface.offset + surface.size <= image.data.size(), "surfaces lie inside the data");
            const std::vector<uint8_t> pixels = DDS::DecodeRGBA(image, face, level);
            Fuzz::Check(pixels.size() == static_cast<size_t>(surface.width) * surface.height * 4,
                        "a decoded surface holds its RGBA pixels");
        }
    }
    return 0;
}
