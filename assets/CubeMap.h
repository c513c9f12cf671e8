// Cube maps for the sky: a DDS file that holds a cube map is uploaded as stored; any other image
// (DDS decoded on the CPU, or anything stb_image reads) must hold the six faces in a row (width six
// times height) or a column (height six times width), in the order north, south, west, east, up,
// down, which become +Z, -Z, -X, +X, +Y and -Y. Depends on assets/DDSReader.h, assets/ImageFile.h,
// platform/Path.h and OpenGL (epoxy).
#pragma once

#include <cstdint>
#include <string>

namespace BK::Asset {

// A new GL cube-map texture from the file at a stored path, or 0 when it is missing, unreadable or
// not in one of the shapes above.
uint32_t LoadCubeMap(const std::string& path);

}  // namespace BK::Asset
