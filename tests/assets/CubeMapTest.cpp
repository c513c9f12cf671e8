// The sky's cube maps: one image holding six faces in a row (6:1) or a column (1:6), in the order
// north, south, west, east, up, down, splits into +Z, -Z, -X, +X, +Y, -Y with each face's pixels
// unmoved; a DDS cube map is uploaded as stored; other proportions and missing files give 0.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <array>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "assets/CubeMap.h"

using namespace AssetTest;

namespace {

using Rgb = std::array<uint8_t, 3>;

// A row strip is therefore 24 x 4 pixels and a column 4 x 24.
constexpr int Side = 4;
// North, south, west, east, up, down.
const Rgb FaceColours[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
// Parallel to FaceColours: index i names the same face of the strip in both, so the two orders
// must change together.
const GLenum FaceTargets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
                               GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                               GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y};
// Matches none of the face colours, so a face that came out mirrored or turned would show its own
// colour in texel 0 and fail the check.
const Rgb Marker = {255, 255, 255};

// Six faces of their colours with a white marker in each face's top-left texel, laid out as a
// row or a column; RGB rows top to bottom.
std::vector<uint8_t> Strip(bool row, int& width, int& height) {
    width = row ? Side * 6 : Side;
    height = row ? Side : Side * 6;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // In the row, x = 9 gives face 2 (west) whatever y is; its marker is the one pixel x =
            // 8, y = 0, where both remainders are zero.
            const int face = row ? x / Side : y / Side;
            const bool marker = x % Side == 0 && y % Side == 0;
            const Rgb& c = marker ? Marker : FaceColours[face];
            std::copy(c.begin(), c.end(), &pixels[(static_cast<size_t>(y) * width + x) * 3]);
        }
    }
    return pixels;
}

// Reads one level of the cube map currently bound, as tightly packed RGB. The side is asked of GL,
// so the buffer fits whichever level is requested.
std::vector<uint8_t> ReadFace(GLenum target, GLint level = 0) {
    GLint side = 0;
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &side);
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 3);
    // GL's default alignment of 4 would pad rows whose byte length is not a multiple of four: a
    // side of 2 has 6-byte rows padded to 8, overrunning the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, level, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Takes over the texture and deletes it at the end, so callers must not use the handle afterwards.
// A failed ASSERT returns from this helper only, leaving the caller running and the texture
// undeleted.
void ExpectFacesOfTheStrip(uint32_t cube) {
    ASSERT_NE(cube, 0u);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    for (int face = 0; face < 6; ++face) {
        const std::vector<uint8_t> pixels = ReadFace(FaceTargets[face]);
        // Guards the fixed indices below: 4 x 4 texels of three bytes make 48, so the last texel
        // starts at byte 45.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(Side * Side * 3)) << face;
        EXPECT_EQ((Rgb{pixels[0], pixels[1], pixels[2]}), Marker) << "face " << face;
        const size_t last = pixels.size() - 3;
        EXPECT_EQ((Rgb{pixels[last], pixels[last + 1], pixels[last + 2]}), FaceColours[face]) << "face " << face;
        EXPECT_EQ((Rgb{pixels[3], pixels[4], pixels[5]}), FaceColours[face]) << "face " << face;
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDeleteTextures(1, &cube);
}

// Keeps the fixture's default of needing GL, so these tests skip when DISPLAY is unset; the
// relative file names below land in each test's own folder.
class CubeMap : public AssetFixture {};

}  // namespace

TEST_F(CubeMap, ARowOrAColumnOfSixFacesSplitsIntoTheCubeFaces) {
    for (bool row : {true, false}) {
        SCOPED_TRACE(row ? "6 x 1 row" : "1 x 6 column");
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = Strip(row, width, height);
        // The second pass overwrites the same file name, so the column passes only if the loader
        // reads the file again instead of reusing the row's texture.
        ASSERT_NE(stbi_write_png("sky.png", width, height, 3, pixels.data(), width * 3), 0);
        ExpectFacesOfTheStrip(BK::Asset::LoadCubeMap("sky.png"));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CubeMap, ADdsStripIsDecodedAndSplitLikeAnyImage) {
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = Strip(true, width, height);
    DDSSpec spec;
    spec.width = static_cast<uint32_t>(width);
    spec.height = static_cast<uint32_t>(height);
    spec.bitCount = 24;
    // Without an alpha mask BuildDDS leaves out the alpha flag, matching three-byte texels.
    spec.masks[3] = 0;
    // The red mask 0x00FF0000 covers the third byte of a little-endian texel, so bytes are stored
    // blue, green, red: north's 255, 0, 0 becomes 0, 0, 255.
    for (size_t i = 0; i < rgb.size(); i += 3)
        spec.data.insert(spec.data.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
    WriteBytes("Resources/Textures/sky.bkt", BuildDDS(spec));
    // The file was written with forward slashes; loading it with backslashes also requires the
    // loader to accept that separator.
    ExpectFacesOfTheStrip(BK::Asset::LoadCubeMap("Resources\\Textures\\sky.bkt"));
}

TEST_F(CubeMap, ADdsCubeMapIsUploadedAsStored) {
    // DXT1, 8 x 8 faces with two levels; each face one colour.
    DDSSpec spec;
    spec.width = spec.height = 8;
    spec.fourCC = BK::Asset::DDS::FourCCDXT1;
    spec.levels = 2;
    spec.cubeMap = true;
    const int zero[16] = {};
    const uint16_t colours[6] = {Pack565(255, 0, 0),   Pack565(0, 252, 0),   Pack565(0, 0, 255),
                                 Pack565(255, 255, 0), Pack565(0, 255, 255), Pack565(255, 0, 255)};
    for (uint16_t colour : colours) {
        // Each face needs 5 blocks of 8 bytes, both levels before the next face begins, giving 240
        // bytes in all.
        for (int block = 0; block < 4 + 1; ++block) {  // 2 x 2 blocks, then one for 4 x 4
            // Index 0 selects the first end point, so every texel of the block has exactly this
            // colour.
            const std::vector<uint8_t> b = ColorBlock(colour, 0, zero);
            spec.data.insert(spec.data.end(), b.begin(), b.end());
        }
    }
    WriteBytes("cube.dds", BuildDDS(spec));
    const uint32_t cube = BK::Asset::LoadCubeMap("cube.dds");
    ASSERT_NE(cube, 0u);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    // DDS faces come in GL's order +X, -X, +Y, -Y, +Z, -Z.
    for (int face = 0; face < 6; ++face) {
        // GL numbers the six face targets consecutively, so adding the index steps through them in
        // file order.
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        GLint compressed = 0, levelOneWidth = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED, &compressed);
        glGetTexLevelParameteriv(target, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
        // Shows that the blocks reached GL still compressed, not decoded to plain pixels first.
        EXPECT_EQ(compressed, GL_TRUE) << face;
        EXPECT_EQ(levelOneWidth, 4) << face;
        const std::vector<uint8_t> pixels = ReadFace(target, 1);
        const uint16_t c = colours[face];
        // Widens five bits to eight: full red 31 gives 31 * 255 / 31 = 255. The tolerance of 1
        // allows for rounding in GL's own decoding.
        EXPECT_NEAR(pixels[0], (c >> 11) * 255 / 31, 1) << face;
        EXPECT_NEAR(pixels[2], (c & 31) * 255 / 31, 1) << face;
    }
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    glDeleteTextures(1, &cube);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CubeMap, OtherProportionsAndMissingFilesGiveNoTexture) {
    // Sized for the 12 x 4 image, 144 bytes; the square one reads just the first 48.
    const std::vector<uint8_t> pixels(12 * 4 * 3, 128);
    ASSERT_NE(stbi_write_png("wide.png", 12, 4, 3, pixels.data(), 12 * 3), 0);  // 3:1
    ASSERT_NE(stbi_write_png("square.png", 4, 4, 3, pixels.data(), 4 * 3), 0);  // 1:1
    WriteText("text.png", "no image here");
    for (const char* path : {"wide.png", "square.png", "text.png", "absent.png"})
        EXPECT_EQ(BK::Asset::LoadCubeMap(path), 0u) << path;
    // Rejected files must not leave a GL error behind either.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
