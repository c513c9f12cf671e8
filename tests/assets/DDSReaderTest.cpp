// Our DDS reader: DXT1/3/5 blocks encoded here decode to the expected texels on the CPU and, once
// uploaded, read back the same from Mesa; stored mip levels are uploaded as stored; uncompressed
// formats are converted by their masks; malformed files are refused without reading past their end.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "assets/DDSReader.h"
#include "assets/Texture.h"

namespace DDS = BK::Asset::DDS;
using namespace AssetTest;

namespace {

using Texel = std::array<int, 4>;

// Indexed by texel in row order, so every row of a block runs through palette entries 0, 1, 2, 3
// from left to right. That is why the expected colour of texel t below is palette[t % 4].
constexpr int Ramp[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

// Takes a by value and appends to that copy, so the caller's block is left unchanged. An empty a
// gives just b, which is how a DXT1 case ends up without an alpha block.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// DXT3 alpha: texel t gets the 4-bit value alphas[t].
std::vector<uint8_t> ExplicitAlpha(const int (&alphas)[16]) {
    // The bytes start at zero because the loop ORs two texels into each of them.
    std::vector<uint8_t> bytes(8);
    // The even texel goes into the low nibble and the odd one into the high nibble. Alphas 0 and 1
    // for texels 0 and 1 give a first byte of 0x10.
    for (int t = 0; t < 16; ++t)
        bytes[t / 2] |= static_cast<uint8_t>((alphas[t] & 15) << (4 * (t % 2)));
    return bytes;
}

// DXT5 alpha: two end points and sixteen 3-bit indices.
std::vector<uint8_t> InterpolatedAlpha(int a0, int a1, const int (&indices)[16]) {
    // Sixteen 3-bit indices fill 48 bits, with texel t at bit 3 * t, so the last one occupies bits
    // 45 to 47. A 64-bit value lets an index straddle a byte boundary without special handling.
    uint64_t bits = 0;
    for (int t = 0; t < 16; ++t)
        bits |= static_cast<uint64_t>(indices[t] & 7) << (3 * t);
    // The two end points come first and unsorted: their order selects between the eight-alpha and
    // the six-alpha mode.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    // Emits the low six bytes, least significant first, which completes the 8-byte alpha block.
    for (int i = 0; i < 6; ++i)
        bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return bytes;
}

// One encoded 4 x 4 block with the texels it must decode to. The CPU test and the Mesa test both
// run over the same list, so a case added in BlockCases() is checked by both.
struct BlockCase {
    const char* what;
    uint32_t fourCC;
    std::vector<uint8_t> block;
    // Row by row from the top left: texel t is at x = t % 4, y = t / 4, in the order R, G, B, A.
    std::array<Texel, 16> expected;
};

std::vector<BlockCase> BlockCases() {
    // As packed 16-bit numbers red is greater than blue. Swapping the two as c0 and c1 is what
    // moves DXT1 between its four-colour and three-colour modes.
    const uint16_t red = Pack565(255, 0, 0);
    const uint16_t blue = Pack565(0, 0, 255);
    // A nibble n widens to n * 17, so 1 becomes 17 and 15 becomes 255. With texel t holding nibble
    // t, all sixteen values are covered.
    const int alphaNibbles[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Each of the eight alpha codes occurs twice, once in either half of the block, so indices
    // that cross byte boundaries are covered too.
    const int alphaIndices[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
    // DXT3 and DXT5 always interpolate four colours, whatever the end points' order.
    const std::array<Texel, 4> redToBlue = {{{255, 0, 0, 0}, {0, 0, 255, 0}, {170, 0, 85, 0}, {85, 0, 170, 0}}};

    // Texel t takes the colour palette[t % 4] (the ramp of colour indices) and, where alphas are
    // given, the alpha alphas[t % alphas.size()].
    struct Row {
        const char* what;
        uint32_t fourCC;
        std::vector<uint8_t> alphaBlock;  // before the colour block; none for DXT1
        // Their numeric order is significant for DXT1, so a row must not be tidied by sorting
        // them.
        uint16_t c0, c1;
        std::array<Texel, 4> palette;
        // Left empty, the palette's own alpha stands. Otherwise these values replace it, which is
        // why the DXT3 and DXT5 palettes can carry 0 there.
        std::vector<int> alphas;
    };
    // The expected numbers are truncated, not rounded. Halfway between 0 and 255 is 127. For
    // alphas 255 and 0, index 2 gives 6 * 255 / 7 = 218 and index 3 gives 5 * 255 / 7 = 182.
    const Row rows[] = {
        // c0 > c1: four colours, two of them interpolated at thirds.
        {"DXT1 four colours",
         DDS::FourCCDXT1,
         {},
         red,
         blue,
         {{{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}},
         {}},
        // c0 <= c1: three colours and transparent black.
        {"DXT1 three colours and transparent",
         DDS::FourCCDXT1,
         {},
         blue,
         red,
         {{{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}},
         {}},
        // Explicit alpha, four bits scaled to eight.
        {"DXT3",
         DDS::FourCCDXT3,
         ExplicitAlpha(alphaNibbles),
         blue,
         red,
         {{{0, 0, 255, 0}, {255, 0, 0, 0}, {85, 0, 170, 0}, {170, 0, 85, 0}}},
         {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}},
        // a0 > a1: eight alphas interpolated in sevenths.
        {"DXT5 eight alphas",
         DDS::FourCCDXT5,
         InterpolatedAlpha(255, 0, alphaIndices),
         red,
         blue,
         redToBlue,
         {255, 0, 218, 182, 145, 109, 72, 36}},
        // a0 <= a1: six alphas in fifths, then 0 and 255.
        {"DXT5 six alphas",
         DDS::FourCCDXT5,
         InterpolatedAlpha(0, 255, alphaIndices),
         red,
         blue,
         redToBlue,
         {0, 255, 51, 102, 153, 204, 0, 255}},
    };

    std::vector<BlockCase> cases;
    for (const Row& row : rows) {
        // The alpha block has to precede the colour block, making 16 bytes for DXT3 and DXT5 and 8
        // for DXT1. The what pointer may outlive rows because it points at a string literal.
        BlockCase c{row.what, row.fourCC, Concat(row.alphaBlock, ColorBlock(row.c0, row.c1, Ramp)), {}};
        for (std::size_t t = 0; t < 16; ++t) {
            c.expected[t] = row.palette[t % 4];
            // The list holds sixteen alphas for DXT3 and eight for DXT5. The modulo repeats the
            // eight in step with alphaIndices.
            if (!row.alphas.empty())
                c.expected[t][3] = row.alphas[t % row.alphas.size()];
        }
        cases.push_back(c);
    }
    return cases;
}

// Parses a file holding the case's block into image; a failure names the case and the error.
::testing::AssertionResult ParseBlock(const BlockCase& c, DDS::Image& image) {
    // Width and height stay at the spec's defaults; the callers rely on these describing a single
    // 4 x 4 block, hence their 64 decoded bytes.
    DDSSpec spec;
    spec.fourCC = c.fourCC;
    spec.data = c.block;
    std::string error;
    if (DDS::Parse(BuildDDS(spec), image, error))
        return ::testing::AssertionSuccess();
    // Returned instead of asserted here, so that the caller's ASSERT_TRUE ends the test itself and
    // not just this helper.
    return ::testing::AssertionFailure() << c.what << ": " << error;
}

// Builds blocks * 8 bytes. Every index is 0, so every texel takes the first end point. That holds
// in both DXT1 modes, so the colour need not be greater than the second end point, 0.
std::vector<uint8_t> SolidDXT1(int blocks, uint16_t colour) {
    std::vector<uint8_t> data;
    const int zero[16] = {};
    for (int i = 0; i < blocks; ++i) {
        const std::vector<uint8_t> block = ColorBlock(colour, 0, zero);
        data.insert(data.end(), block.begin(), block.end());
    }
    return data;
}

GLint LevelParameter(GLint level, GLenum name) {
    // A query that fails leaves the variable alone, so -1 comes back and cannot match an expected
    // size or format.
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

// Works on whatever is bound to GL_TEXTURE_2D, so the caller must bind the texture first. Asking
// for GL_RGBA bytes makes the driver decompress a compressed level.
std::vector<uint8_t> ReadLevel(GLint level) {
    const GLint w = LevelParameter(level, GL_TEXTURE_WIDTH);
    const GLint h = LevelParameter(level, GL_TEXTURE_HEIGHT);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    // Rows must be packed tightly to fit w * h * 4 bytes. With an alignment of 8, for instance, a
    // one-texel row would take 8 bytes instead of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The tests on this fixture parse and decode in memory and make no GL call, so it answers that no
// context is needed.
class DDSReader : public AssetFixture {
protected:
    bool NeedsGL() const override { return false; }
};

// Keeps the base's answer to NeedsGL(), as its tests create textures and query them.
class DDSUpload : public AssetFixture {};

}  // namespace

TEST_F(DDSReader, DecodesHandEncodedBlocks) {
    for (const BlockCase& c : BlockCases()) {
        DDS::Image image;
        ASSERT_TRUE(ParseBlock(c, image));
        const std::vector<uint8_t> pixels = DDS::DecodeRGBA(image, 0, 0);
        // The size is asserted before the loops index the vector: 4 x 4 texels of 4 bytes.
        ASSERT_EQ(pixels.size(), 64u) << c.what;
        // Compared exactly, unlike the Mesa test, because the CPU decoder's rounding is fixed by
        // the expected values.
        for (int t = 0; t < 16; ++t) {
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(pixels[t * 4 + k], c.expected[t][k]) << c.what << ", texel " << t << ", channel " << k;
        }
    }
}

TEST_F(DDSReader, SurfacesWhoseSidesAreNotMultiplesOfFourKeepTheirOwnBlocks) {
    // 6 x 5 texels: 2 x 2 blocks of four different colours, cut at the right and bottom edges.
    const uint16_t colours[4] = {Pack565(255, 0, 0), Pack565(0, 252, 0), Pack565(0, 0, 255), Pack565(255, 255, 255)};
    DDSSpec spec;
    spec.width = 6;
    spec.height = 5;
    spec.fourCC = DDS::FourCCDXT1;
    // Blocks are stored row by row: red top left, green top right, blue bottom left, white bottom
    // right. Sides are rounded up to whole blocks, so 6 x 5 needs 2 x 2 of them, or 32 bytes.
    for (uint16_t colour : colours) {
        const std::vector<uint8_t> block = SolidDXT1(1, colour);
        spec.data.insert(spec.data.end(), block.begin(), block.end());
    }
    DDS::Image image;
    std::string error;
    ASSERT_TRUE(DDS::Parse(BuildDDS(spec), image, error)) << error;
    const std::vector<uint8_t> pixels = DDS::DecodeRGBA(image, 0, 0);
    ASSERT_EQ(pixels.size(), 6u * 5u * 4u);
    auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[(y * 6 + x) * 4];
        return Texel{p[0], p[1], p[2], p[3]};
    };
    // Texel (3, 3) is the last one of the first block, and the other three probes lie just across
    // its right and bottom edges. Texel (5, 4) is the surface's last, so it also shows that the
    // cut blocks are not shifted.
    EXPECT_EQ(at(3, 3), (Texel{255, 0, 0, 255}));
    EXPECT_EQ(at(4, 0), (Texel{0, 255, 0, 255}));
    EXPECT_EQ(at(0, 4), (Texel{0, 0, 255, 255}));
    EXPECT_EQ(at(5, 4), (Texel{255, 255, 255, 255}));
}

TEST_F(DDSReader, UncompressedFilesAreConvertedByTheirMasks) {
    struct Case {
        const char* what;
        uint32_t bitCount;
        uint32_t masks[4];
        // Bytes are in file order, least significant first. For A8R8G8B8, {30, 20, 10, 40} reads
        // as 0x280A141E, and the red mask 0x00FF0000 picks out 0x0A = 10.
        std::vector<uint8_t> pixel;  // one stored pixel, repeated over 4 x 4
        Texel expected;
    };
    // Masks are given as red, green, blue, alpha. A zero colour mask yields 0 and a zero alpha
    // mask yields 255. The scaling rounds: 0x80000000 out of 0xFFFFFFFF is 127.5 of 255, which
    // becomes 128.
    const Case cases[] = {
        {"A8R8G8B8", 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {30, 20, 10, 40}, {10, 20, 30, 40}},
        {"A8B8G8R8", 32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, {30, 20, 10, 40}, {30, 20, 10, 40}},
        {"R8G8B8 without alpha", 24, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, {30, 20, 10}, {10, 20, 30, 255}},
        {"R5G6B5", 16, {0xF800, 0x07E0, 0x001F, 0}, {0xFF, 0xFF}, {255, 255, 255, 255}},
        // Masks wider than 24 bits: the scaling to 8 bits must not overflow.
        {"32-bit red, all set", 32, {0xFFFFFFFF, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, {255, 0, 0, 255}},
        {"32-bit red, top bit", 32, {0xFFFFFFFF, 0, 0, 0}, {0, 0, 0, 0x80}, {128, 0, 0, 255}},
        {"25-bit red, all set", 32, {0x01FFFFFF, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0x01}, {255, 0, 0, 255}},
        {"32-bit alpha, all set", 32, {0, 0, 0, 0xFFFFFFFF}, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        DDSSpec spec;
        spec.bitCount = c.bitCount;
        std::copy(std::begin(c.masks), std::end(c.masks), spec.masks);
        for (int i = 0; i < 16; ++i)
            spec.data.insert(spec.data.end(), c.pixel.begin(), c.pixel.end());
        DDS::Image image;
        std::string error;
        ASSERT_TRUE(DDS::Parse(BuildDDS(spec), image, error)) << c.what << ": " << error;
        const std::vector<uint8_t> pixels = DDS::DecodeRGBA(image, 0, 0);
        ASSERT_EQ(pixels.size(), 64u);
        // Looks at the last of the sixteen texels, so the decoder must have stepped through the
        // surface with the right pixel size, 3 bytes in the 24-bit case.
        EXPECT_EQ((Texel{pixels[60], pixels[61], pixels[62], pixels[63]}), c.expected) << c.what;
    }
}

TEST_F(DDSReader, MalformedFilesAreRefused) {
    DDSSpec good;
    good.fourCC = DDS::FourCCDXT1;
    good.data = SolidDXT1(1, 0xFFFF);
    // The cases below change single bytes of this file, which needs it to hold some.
    ASSERT_FALSE(BuildDDS(good).empty());

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // Each case departs from the good file in one respect, so a refusal can be put down to that
    // one change.
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    {
        std::vector<uint8_t> file = BuildDDS(good);
        file[0] = 'X';
        cases.push_back({"wrong magic", file});
    }
    {
        std::vector<uint8_t> file = BuildDDS(good);
        // Leaves 7 of the 8 bytes of the only block.
        file.pop_back();
        cases.push_back({"data one byte short", file});
    }
    {
        std::vector<uint8_t> file = BuildDDS(good);
        // The magic and the header take 4 + 124 bytes, so 100 ends inside the header.
        file.resize(100);
        cases.push_back({"header cut short", file});
    }
    {
        DDSSpec spec = good;
        spec.width = 0;
        cases.push_back({"zero width", BuildDDS(spec)});
    }
    {
        DDSSpec spec = good;
        // At this size DXT1 would need 2^18 * 2^18 blocks of 8 bytes, or 2^39 bytes, which also
        // exceeds what 32-bit arithmetic can hold.
        spec.width = spec.height = 1u << 20;
        cases.push_back({"larger than any texture", BuildDDS(spec)});
    }
    {
        DDSSpec spec = good;
        spec.fourCC = BK::Asset::DDS::MakeFourCC('D', 'X', '1', '0');
        cases.push_back({"unsupported compression", BuildDDS(spec)});
    }
    {
        DDSSpec spec = good;
        spec.levels = 3;  // 4 x 4, 2 x 2 and 1 x 1: three blocks, only one stored
        cases.push_back({"fewer levels stored than declared", BuildDDS(spec)});
    }
    {
        std::vector<uint8_t> file = BuildDDS(good);
        DDS::Header header;
        // The header follows the 4-byte magic. It is copied out and back with memcpy, so the byte
        // buffer is not accessed through a Header pointer.
        std::memcpy(&header, file.data() + 4, sizeof(header));
        header.caps2 = DDS::Caps2CubeMap | 0x0400;  // +X only
        std::memcpy(file.data() + 4, &header, sizeof(header));
        cases.push_back({"cube map without all six faces", file});
    }
    // A refusal has three parts: false is returned, the error has a text, and no surfaces are left
    // in the image for a caller to use by mistake.
    for (const Case& c : cases) {
        DDS::Image image;
        std::string error;
        EXPECT_FALSE(DDS::Parse(c.file, image, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(image.surfaces.empty()) << c.what;
    }
}

TEST_F(DDSReader, AMipCountBeyondTheFullChainIsCutToIt) {
    DDSSpec spec;
    spec.fourCC = DDS::FourCCDXT1;
    // A 4 x 4 image has three levels down to 1 x 1, and exactly three blocks are stored. Parsing
    // succeeds only if the count is cut before the data size is checked against it.
    spec.levels = 40;
    spec.data = SolidDXT1(3, 0xFFFF);  // 4 x 4, 2 x 2, 1 x 1
    DDS::Image image;
    std::string error;
    ASSERT_TRUE(DDS::Parse(BuildDDS(spec), image, error)) << error;
    EXPECT_EQ(image.levels, 3u);
    EXPECT_EQ(image.At(0, 2).width, 1);
}

TEST_F(DDSUpload, MesaDecodesTheUploadedBlocksAsTheCpuDecoderDoes) {
    for (const BlockCase& c : BlockCases()) {
        DDS::Image image;
        ASSERT_TRUE(ParseBlock(c, image));
        const std::vector<uint8_t> ours = DDS::DecodeRGBA(image, 0, 0);

        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        DDS::Upload(image, GL_TEXTURE_2D);
        // Shows that the blocks went up compressed. Had they been decoded first, the comparison
        // below would say nothing about Mesa's decoder.
        EXPECT_EQ(LevelParameter(0, GL_TEXTURE_COMPRESSED), GL_TRUE) << c.what;
        const std::vector<uint8_t> mesa = ReadLevel(0);
        glDeleteTextures(1, &texture);
        ASSERT_EQ(mesa.size(), ours.size()) << c.what;
        // One step of difference is allowed because decoders may round the interpolated colours
        // and alphas differently.
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(mesa[i], ours[i], 1) << c.what << ", byte " << i;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DDSUpload, EveryStoredMipLevelIsUploadedAsStored) {
    // 16 x 8 DXT1, five levels, each a solid colour of its own.
    const uint16_t colours[5] = {Pack565(255, 0, 0), Pack565(0, 252, 0), Pack565(0, 0, 255), Pack565(255, 255, 0),
                                 Pack565(0, 255, 255)};
    // Sides round up to whole blocks: 16 x 8 is 4 * 2 = 8, 8 x 4 is 2, and 4 x 2, 2 x 1 and 1 x 1
    // take one each.
    const int blocks[5] = {8, 2, 1, 1, 1};
    DDSSpec spec;
    spec.width = 16;
    spec.height = 8;
    spec.fourCC = DDS::FourCCDXT1;
    spec.levels = 5;
    // Levels are stored largest first, with nothing between them. As each has its own colour,
    // levels that were swapped or generated from the first would be noticed.
    for (int level = 0; level < 5; ++level) {
        const std::vector<uint8_t> data = SolidDXT1(blocks[level], colours[level]);
        spec.data.insert(spec.data.end(), data.begin(), data.end());
    }
    WriteBytes("levels.bkt", BuildDDS(spec));

    BK::Asset::Texture texture("levels.bkt");
    ASSERT_TRUE(texture.Load());
    ASSERT_NE(texture.id, 0u);
    EXPECT_EQ(texture.width, 0);  // the size is not taken from the file
    glBindTexture(GL_TEXTURE_2D, texture.id);
    const int widths[5] = {16, 8, 4, 2, 1};
    const int heights[5] = {8, 4, 2, 1, 1};
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(LevelParameter(level, GL_TEXTURE_WIDTH), widths[level]) << level;
        EXPECT_EQ(LevelParameter(level, GL_TEXTURE_HEIGHT), heights[level]) << level;
        EXPECT_EQ(LevelParameter(level, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT) << level;
        const std::vector<uint8_t> pixels = ReadLevel(level);
        const uint16_t c = colours[level];
        // Widens the 5- and 6-bit fields to 8 bits. For Pack565(0, 252, 0) the green field is 63,
        // and 63 * 255 / 63 = 255.
        const int r = (c >> 11) * 255 / 31, g = ((c >> 5) & 63) * 255 / 63, b = (c & 31) * 255 / 31;
        EXPECT_NEAR(pixels[0], r, 1) << level;
        EXPECT_NEAR(pixels[1], g, 1) << level;
        EXPECT_NEAR(pixels[2], b, 1) << level;
    }
    // The starting values differ from the expected ones, so a query that fails cannot pass for a
    // right answer.
    GLint maxLevel = -1, minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(maxLevel, 4);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DDSUpload, TenStoredLevelsGiveTenLevelsAndOneStoredLevelStaysComplete) {
    struct Case {
        uint32_t side;
        uint32_t levels;
    };
    // 512 halves nine times to reach 1, so ten levels are its full chain. The 64 case stores its
    // base level alone, and must be limited to it.
    for (const Case c : {Case{512, 10}, Case{64, 1}}) {
        DDSSpec spec;
        spec.width = spec.height = c.side;
        spec.fourCC = DDS::FourCCDXT5;
        spec.levels = c.levels;
        size_t bytes = 0;
        // Adds up 16 bytes per DXT5 block, with sides rounded up to blocks. Sides 4, 2 and 1 still
        // cost one block each, and side 64 gives 16 * 16 * 16 = 4096 bytes.
        for (uint32_t level = 0, side = c.side; level < c.levels; ++level, side = std::max(1u, side / 2))
            bytes += static_cast<size_t>((side + 3) / 4) * ((side + 3) / 4) * 16;
        spec.data.assign(bytes, 0xFF);
        WriteBytes("mips.bkt", BuildDDS(spec));

        BK::Asset::Texture texture("mips.bkt");
        ASSERT_TRUE(texture.Load()) << c.levels;
        glBindTexture(GL_TEXTURE_2D, texture.id);
        GLint maxLevel = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        // The highest level is 9 or 0. GL's default of 1000 would leave a texture with a single 64
        // x 64 level incomplete under a mipmap filter.
        EXPECT_EQ(maxLevel, static_cast<GLint>(c.levels) - 1);
        EXPECT_EQ(LevelParameter(static_cast<GLint>(c.levels) - 1, GL_TEXTURE_WIDTH),
                  static_cast<GLint>(c.side >> (c.levels - 1)));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(DDSUpload, AFileThatCannotBeReadGivesNoTexture) {
    DDSSpec spec;
    spec.fourCC = DDS::FourCCDXT1;
    std::vector<uint8_t> truncated = BuildDDS(spec);  // header only, no block
    WriteBytes("short.bkt", truncated);
    WriteText("text.bkt", "not an image");
    // Three different failures, a file cut short, foreign content and no file at all, must have
    // the same result: false, id 0 and no GL error left behind.
    for (const char* path : {"short.bkt", "text.bkt", "absent.bkt"}) {
        BK::Asset::Texture texture(path);
        EXPECT_FALSE(texture.Load()) << path;
        EXPECT_EQ(texture.id, 0u) << path;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
