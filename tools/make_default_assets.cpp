// make_default_assets: writes the engine's default assets into a resource folder:
//   Models/cube.bkm                the default cube, 1000 units wide (1 after the engine's 0.001 scale),
//                                  through Assimp's "assbin" exporter;
//   Textures/default.bkt           white, with a full mip chain (uncompressed DDS);
//   Textures/defaultBlack.bkt      black;
//   Textures/defaultNormal.bkt     the flat normal (128, 128, 255);
//   Textures/defaultParticle.bkt   a white disc whose alpha falls off towards the rim;
//   Textures/defaultSkybox.bkt     a DDS cube map of a plain sky over a dark ground that turns
//                                  to the horizon's colour just below it.
// Usage: make_default_assets <resource folder>. Every file is written anew, so their times follow
// the tool's. Depends on Assimp and assets/DDSFormat.h.
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/DDSFormat.h"

namespace fs = std::filesystem;
namespace DDS = BK::Asset::DDS;

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// One square RGBA level per entry, largest first.
using Levels = std::vector<std::vector<Rgba>>;

// The full mip chain of a square image by 2 x 2 averaging.
Levels MipChain(std::vector<Rgba> top, uint32_t side) {
    Levels levels{std::move(top)};
    while (side > 1) {
        const uint32_t half = side / 2;
        const std::vector<Rgba>& above = levels.back();
        std::vector<Rgba> next(static_cast<size_t>(half) * half);
        for (uint32_t y = 0; y < half; ++y) {
            for (uint32_t x = 0; x < half; ++x) {
                unsigned sum[4] = {};
                for (uint32_t k = 0; k < 4; ++k) {
                    const Rgba& p = above[(2 * y + k / 2) * side + 2 * x + k % 2];
                    sum[0] += p.r;
                    sum[1] += p.g;
                    sum[2] += p.b;
                    sum[3] += p.a;
                }
                next[y * half + x] = {static_cast<uint8_t>((sum[0] + 2) / 4), static_cast<uint8_t>((sum[1] + 2) / 4),
                                      static_cast<uint8_t>((sum[2] + 2) / 4), static_cast<uint8_t>((sum[3] + 2) / 4)};
            }
        }
        levels.push_back(std::move(next));
        side = half;
    }
    return levels;
}

// An uncompressed 32-bit DDS (A8R8G8B8): one face of levels, or six faces of one level each.
bool WriteDDS(const fs::path& file, uint32_t side, const std::vector<Levels>& faces) {
    DDS::Header header;
    header.flags =
        DDS::FlagCaps | DDS::FlagHeight | DDS::FlagWidth | DDS::FlagPixelFormat | DDS::FlagPitch | DDS::FlagMipMapCount;
    header.width = header.height = side;
    header.pitchOrLinearSize = side * 4;
    header.mipMapCount = static_cast<uint32_t>(faces.front().size());
    header.pixelFormat.flags = DDS::PixelRGB | DDS::PixelAlphaPixels;
    header.pixelFormat.rgbBitCount = 32;
    header.pixelFormat.redMask = 0x00FF0000;
    header.pixelFormat.greenMask = 0x0000FF00;
    header.pixelFormat.blueMask = 0x000000FF;
    header.pixelFormat.alphaMask = 0xFF000000;
    header.caps = DDS::CapsTexture | (header.mipMapCount > 1 ? DDS::CapsMipMap | DDS::CapsComplex : 0);
    if (faces.size() == 6) {
        header.caps |= DDS::CapsComplex;
        header.caps2 = DDS::Caps2CubeMap | DDS::Caps2AllFaces;
    }

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const uint32_t magic = DDS::Magic;
    out.write(reinterpret_cast<const char*>(&magic), 4);
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    for (const Levels& levels : faces) {
        for (const std::vector<Rgba>& level : levels) {
            for (const Rgba& p : level) {
                const uint8_t bgra[4] = {p.b, p.g, p.r, p.a};
                out.write(reinterpret_cast<const char*>(bgra), 4);
            }
        }
    }
    return static_cast<bool>(out.flush());
}

bool WriteFlatTexture(const fs::path& file, Rgba colour) {
    constexpr uint32_t side = 8;
    return WriteDDS(file, side, {MipChain(std::vector<Rgba>(side * side, colour), side)});
}

bool WriteParticleTexture(const fs::path& file) {
    constexpr uint32_t side = 64;
    std::vector<Rgba> pixels(side * side);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            const float dx = (x + 0.5f) / side * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / side * 2.0f - 1.0f;
            const float fade = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            pixels[y * side + x] = {255, 255, 255, static_cast<uint8_t>(std::lround(fade * fade * 255.0f))};
        }
    }
    return WriteDDS(file, side, {MipChain(std::move(pixels), side)});
}

bool WriteSkybox(const fs::path& file) {
    constexpr uint32_t side = 32;
    std::vector<Levels> faces;
    for (int face = 0; face < 6; ++face) {
        std::vector<Rgba> pixels(side * side);
        for (uint32_t row = 0; row < side; ++row) {
            for (uint32_t column = 0; column < side; ++column) {
                // The texel's direction on GL's faces +X, -X, +Y, -Y, +Z, -Z from its face coordinates.
                const float s = (column + 0.5f) / side * 2 - 1;
                const float t = (row + 0.5f) / side * 2 - 1;
                const float directions[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t},
                                                {s, -1, -t}, {s, -t, 1},  {-s, -t, -1}};
                const float* d = directions[face];
                const float up = d[1] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                float r, g, b;
                if (up >= 0) {  // horizon to zenith
                    r = 0.75f + (0.25f - 0.75f) * up;
                    g = 0.85f + (0.45f - 0.85f) * up;
                    b = 0.95f + (0.80f - 0.95f) * up;
                } else {  // the horizon's colour a little way down, so a fogged ground meets it, then the ground
                    const float x = std::clamp((-up - 0.1f) / 0.4f, 0.0f, 1.0f);
                    const float ground = x * x * (3.0f - 2.0f * x);
                    r = 0.75f + (0.35f - 0.75f) * ground;
                    g = 0.85f + (0.33f - 0.85f) * ground;
                    b = 0.95f + (0.30f - 0.95f) * ground;
                }
                pixels[row * side + column] = {static_cast<uint8_t>(std::lround(r * 255)),
                                               static_cast<uint8_t>(std::lround(g * 255)),
                                               static_cast<uint8_t>(std::lround(b * 255)), 255};
            }
        }
        faces.push_back({std::move(pixels)});
    }
    return WriteDDS(file, side, faces);
}

// A cube from -500 to 500 on each axis: four vertices per face with the face's normal, UV (0, 0)
// at the top left as the ".fbx" import leaves them, triangles counter-clockwise from outside.
bool WriteCube(const fs::path& file) {
    struct Face {
        aiVector3D normal, right, up;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

    aiScene scene;
    auto* mesh = new aiMesh();
    mesh->mName = aiString("Cube");
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = 24;
    mesh->mVertices = new aiVector3D[24];
    mesh->mNormals = new aiVector3D[24];
    mesh->mTextureCoords[0] = new aiVector3D[24];
    mesh->mNumUVComponents[0] = 2;
    mesh->mNumFaces = 12;
    mesh->mFaces = new aiFace[12];
    for (unsigned f = 0; f < 6; ++f) {
        for (unsigned c = 0; c < 4; ++c) {
            const unsigned v = f * 4 + c;
            mesh->mVertices[v] =
                (faces[f].normal + faces[f].right * corners[c][0] + faces[f].up * corners[c][1]) * 500.0f;
            mesh->mNormals[v] = faces[f].normal;
            mesh->mTextureCoords[0][v] = aiVector3D(uvs[c][0], uvs[c][1], 0);
        }
        const unsigned base = f * 4;
        const unsigned triangles[2][3] = {{base, base + 1, base + 2}, {base + 2, base + 3, base}};
        for (unsigned t = 0; t < 2; ++t) {
            aiFace& face = mesh->mFaces[f * 2 + t];
            face.mNumIndices = 3;
            face.mIndices = new unsigned[3]{triangles[t][0], triangles[t][1], triangles[t][2]};
        }
    }
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh* [1] { mesh };
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial* [1] { new aiMaterial() };
    scene.mRootNode = new aiNode("Cube");
    scene.mRootNode->mNumMeshes = 1;
    scene.mRootNode->mMeshes = new unsigned[1]{0};

    Assimp::Exporter exporter;
    if (exporter.Export(&scene, "assbin", file.string()) != AI_SUCCESS) {
        std::fprintf(stderr, "make_default_assets: %s\n", exporter.GetErrorString());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_default_assets <resource folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code error;
    fs::create_directories(root / "Models", error);
    fs::create_directories(root / "Textures", error);

    const fs::path textures = root / "Textures";
    struct Step {
        const char* name;
        bool done;
    };
    const Step steps[] = {
        {"Models/cube.bkm", WriteCube(root / "Models" / "cube.bkm")},
        {"Textures/default.bkt", WriteFlatTexture(textures / "default.bkt", {255, 255, 255, 255})},
        {"Textures/defaultBlack.bkt", WriteFlatTexture(textures / "defaultBlack.bkt", {0, 0, 0, 255})},
        {"Textures/defaultNormal.bkt", WriteFlatTexture(textures / "defaultNormal.bkt", {128, 128, 255, 255})},
        {"Textures/defaultParticle.bkt", WriteParticleTexture(textures / "defaultParticle.bkt")},
        {"Textures/defaultSkybox.bkt", WriteSkybox(textures / "defaultSkybox.bkt")},
    };
    int status = 0;
    for (const Step& step : steps) {
        if (!step.done) {
            std::fprintf(stderr, "make_default_assets: %s could not be written in %s\n", step.name,
                         root.string().c_str());
            status = 1;
        }
    }
    return status;
}
