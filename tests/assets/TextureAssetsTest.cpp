// Textures and sprites through the AssetManager: the ".dds" to ".bkt" copy and its rules, sprites
// decoded by stb_image (PNG, JPEG) or our DDS reader with premultiplied alpha and no mip levels,
// and the default texture standing in, with a message, for what cannot be loaded.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "assets/AssetManager.h"
#include "assets/FileBytes.h"
#include "platform/AtomicFile.h"

using BK::Manager::AssetManager;
using namespace AssetTest;

namespace {

// A 4 x 4 uncompressed DDS of one colour (R, G, B, A).
std::vector<uint8_t> SolidDDS(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // The default spec is filled with 16 texels of 4 bytes, 64 bytes in all, stored in the order
    // B, G, R, A. SolidDDS(10, 20, 30, 255) thus writes 30, 20, 10, 255 for each texel.
    DDSSpec spec;
    for (int i = 0; i < 16; ++i)
        spec.data.insert(spec.data.end(), {b, g, r, a});
    return BuildDDS(spec);
}

// Reads level 0 back as RGBA and returns its size through the two references. The texture is left
// bound on return, and the PNG sprite test relies on that for its parameter queries.
std::vector<uint8_t> ReadTexture(uint32_t id, int32_t& width, int32_t& height) {
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // The width is widened to size_t first, so the product is not computed in 32-bit int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The resize cuts the result down to one texel. On a texture without pixels it would instead pad
// with zeros, and 0, 0, 0, 0 matches none of the colours expected in these tests.
std::vector<uint8_t> FirstPixel(uint32_t id) {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> pixels = ReadTexture(id, w, h);
    pixels.resize(4);
    return pixels;
}

class TextureAssets : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        // A skip or fatal failure in the base SetUp does not end this function, so it is checked
        // before files are written.
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::create_directories("Resources/Textures");
        WriteBytes("Resources/Textures/default.bkt", SolidDDS(255, 255, 255, 255));
    }
};

}  // namespace

// The request names the ".dds", but the path, the cache key and the loaded file are those of the
// ".bkt".
TEST_F(TextureAssets, ADdsRequestCopiesTheFileToBktAndUsesTheCopy) {
    AssetManager assets;
    const std::vector<uint8_t> first = SolidDDS(10, 20, 30, 255);
    WriteBytes("Resources/Textures/rock.dds", first);

    BK::Asset::Texture* texture = assets.GetTexture("Resources\\Textures\\rock.dds");
    EXPECT_EQ(texture->path, "Resources\\Textures\\rock.bkt");
    EXPECT_EQ(ReadBytes("Resources/Textures/rock.bkt"), first);
    EXPECT_EQ(assets.textures.count("Resources\\Textures\\rock.bkt"), 1u);
    EXPECT_EQ(assets.textures.count("Resources\\Textures\\rock.dds"), 0u);
    ASSERT_NE(texture->id, 0u);
    EXPECT_FALSE(texture->standsIn);
    // The file stores 30, 20, 10, 255, so reading 10, 20, 30, 255 also proves that the B, G, R, A
    // order is respected.
    EXPECT_EQ(FirstPixel(texture->id), (std::vector<uint8_t>{10, 20, 30, 255}));

    // Every request copies again and hands out the cached texture.
    const std::vector<uint8_t> second = SolidDDS(40, 50, 60, 255);
    WriteBytes("Resources/Textures/rock.dds", second);
    // The same pointer comes back although the source changed; what the second request renews is
    // the file on disk.
    EXPECT_EQ(assets.GetTexture("Resources\\Textures\\rock.dds"), texture);
    EXPECT_EQ(ReadBytes("Resources/Textures/rock.bkt"), second);
    // Asking for the ".bkt" directly leads to the same cache entry as asking for the ".dds".
    EXPECT_EQ(assets.GetTexture("Resources\\Textures\\rock.bkt"), texture);
}

TEST_F(TextureAssets, AnisotropyIsEightOrTheDriversLowerMaximum) {
    // Without the extension the two anisotropy queries below would use enums that GL does not
    // know.
    if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        GTEST_SKIP() << "no anisotropic filtering here";
    AssetManager assets;
    std::vector<uint8_t> rock = SolidDDS(10, 20, 30, 255);
    // The last byte is the alpha of the last texel. Without this change the texture would have one
    // value and be read unfiltered, as the next test requires.
    rock.back() = 128;  // one texel's alpha: not a texture of one value
    WriteBytes("Resources/Textures/rock.bkt", rock);
    // This one keeps a single value on purpose: it is loaded as a sprite, and a sprite is expected
    // to get the same anisotropy as a filtered texture.
    WriteBytes("Resources/Textures/panel.bkt", SolidDDS(10, 20, 30, 255));
    GLfloat maximum = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    const uint32_t ids[] = {assets.GetTexture("Resources\\Textures\\rock.bkt")->id,
                            assets.GetSprite("Resources\\Textures\\panel.bkt")->id};
    for (const uint32_t id : ids) {
        glBindTexture(GL_TEXTURE_2D, id);
        GLfloat anisotropy = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        // A driver maximum of 16 gives 8, and a maximum of 4 gives 4.
        EXPECT_EQ(anisotropy, std::min(maximum, 8.0f)) << "driver maximum " << maximum;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Any filter reads a texture of one value (every texel of every level) as that value: such a
// texture is read unfiltered; a texture with one other value anywhere keeps its filtering.
TEST_F(TextureAssets, ATextureOfOneValueIsReadUnfiltered) {
    namespace DDS = BK::Asset::DDS;
    // Repeats one texel value count times, which fills uncompressed levels one after another.
    const auto texels = [](int count, std::vector<uint8_t> value) {
        std::vector<uint8_t> data;
        for (int i = 0; i < count; ++i)
            data.insert(data.end(), value.begin(), value.end());
        return data;
    };
    const std::vector<uint8_t> grey = {90, 90, 90, 255};  // B, G, R, A
    // The two blocks share their pair of end colours and differ only in the indices of the texels,
    // so looking at the end colours alone could not tell them apart.
    const std::vector<uint8_t> uniformBlock = ColorBlock(Pack565(255, 0, 0), Pack565(0, 0, 255), {});
    const std::vector<uint8_t> patternBlock =
        ColorBlock(Pack565(255, 0, 0), Pack565(0, 0, 255), {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0});
    struct Case {
        const char* what;
        DDSSpec spec;
        bool unfiltered;
    };
    std::vector<Case> cases;
    // Each case is pushed with a default spec and then completed through cases.back(), so the
    // lines that fill it must directly follow its push.
    cases.push_back({"one level of one value", {}, true});
    cases.back().spec.data = texels(16, grey);
    cases.push_back({"three levels of one value", {}, true});
    cases.back().spec.levels = 3;
    // Three levels of a 4 x 4 texture hold 16 + 4 + 1 = 21 texels.
    cases.back().spec.data = texels(21, grey);
    cases.push_back({"its 1 x 1 level another value", {}, false});
    cases.back().spec.levels = 3;
    // The first 20 texels are the 4 x 4 and 2 x 2 levels. The last one differs by 1 in red alone,
    // so a check that stopped at level 0 would give the wrong answer.
    cases.back().spec.data = texels(20, grey);
    cases.back().spec.data.insert(cases.back().spec.data.end(), {90, 90, 91, 255});
    cases.push_back({"one texel's alpha another", {}, false});
    cases.back().spec.data = texels(16, grey);
    // Byte 7 is the alpha of the second texel, which occupies bytes 4 to 7.
    cases.back().spec.data[7] = 254;
    cases.push_back({"DXT1, every block one colour", {}, true});
    // An 8 x 8 DXT1 image consists of four blocks of 4 x 4 texels, hence the four insertions
    // below.
    cases.back().spec.width = cases.back().spec.height = 8;
    cases.back().spec.fourCC = DDS::FourCCDXT1;
    for (int i = 0; i < 4; ++i)
        cases.back().spec.data.insert(cases.back().spec.data.end(), uniformBlock.begin(), uniformBlock.end());
    // The new case copies the previous spec and so keeps its size and format; only the data is
    // replaced. The copy is made before the vector grows, so the reference from back() is still
    // valid when it is read.
    cases.push_back({"DXT1, the same block of two colours everywhere", cases.back().spec, false});
    cases.back().spec.data.clear();
    // All four blocks are equal here, yet each holds two colours: equal blocks are not enough for
    // a texture to count as one value.
    for (int i = 0; i < 4; ++i)
        cases.back().spec.data.insert(cases.back().spec.data.end(), patternBlock.begin(), patternBlock.end());

    const bool anisotropic = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    AssetManager assets;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Textures are cached by path, so each case needs a file name of its own.
        const std::string name = "case" + std::to_string(i);
        WriteBytes("Resources/Textures/" + name + ".bkt", BuildDDS(cases[i].spec));
        BK::Asset::Texture* texture = assets.GetTexture("Resources\\Textures\\" + name + ".bkt");
        // The default texture is itself of one value, so a case that failed to load could pass for
        // an unfiltered texture if this were not checked first.
        ASSERT_FALSE(texture->standsIn) << cases[i].what;
        glBindTexture(GL_TEXTURE_2D, texture->id);
        GLint minFilter = 0, magFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        // The mipmap filter is expected of a filtered texture even when its file has a single
        // level, as in the case with one differing alpha.
        EXPECT_EQ(minFilter, cases[i].unfiltered ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR) << cases[i].what;
        EXPECT_EQ(magFilter, cases[i].unfiltered ? GL_NEAREST : GL_LINEAR) << cases[i].what;
        if (anisotropic) {
            GLfloat anisotropy = 0.0f;
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
            // An anisotropy of 1 means that the filtering is off. The extension guarantees a
            // maximum of at least 2, so a filtered texture can be above 1 on any driver that has
            // it.
            EXPECT_EQ(anisotropy > 1.0f, !cases[i].unfiltered) << cases[i].what;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// An upper-case extension gets no copy and keeps its path; the file still loads as a DDS under its
// own name.
TEST_F(TextureAssets, OnlyALowerCaseDdsExtensionIsRewritten) {
    AssetManager assets;
    WriteBytes("Resources/Textures/rock.DDS", SolidDDS(10, 20, 30, 255));
    BK::Asset::Texture* texture = assets.GetTexture("Resources\\Textures\\rock.DDS");
    EXPECT_EQ(texture->path, "Resources\\Textures\\rock.DDS");
    EXPECT_FALSE(fs::exists("Resources/Textures/rock.bkt"));
    ASSERT_NE(texture->id, 0u);
    EXPECT_EQ(FirstPixel(texture->id), (std::vector<uint8_t>{10, 20, 30, 255}));
}

// The failed copy must neither empty nor remove the ".bkt" of an earlier run, and the texture is
// then loaded from that file.
TEST_F(TextureAssets, AMissingDdsSourceLeavesAnExistingBktUntouched) {
    AssetManager assets;
    const std::vector<uint8_t> kept = SolidDDS(70, 80, 90, 255);
    WriteBytes("Resources/Textures/rock.bkt", kept);
    BK::Asset::Texture* texture = nullptr;
    const std::string output = CaptureOutput([&] { texture = assets.GetTexture("Resources\\Textures\\rock.dds"); });
    // Only the name of the missing source is looked for, so the wording of the message may change.
    EXPECT_NE(output.find("Resources\\Textures\\rock.dds"), std::string::npos) << output;
    EXPECT_EQ(ReadBytes("Resources/Textures/rock.bkt"), kept);
    EXPECT_EQ(texture->path, "Resources\\Textures\\rock.bkt");
    EXPECT_EQ(FirstPixel(texture->id), (std::vector<uint8_t>{70, 80, 90, 255}));

    // With neither file there, no empty ".bkt" is made and the default stands in.
    BK::Asset::Texture* other = assets.GetTexture("Resources\\Textures\\moss.dds");
    // An empty file left behind by the failed copy would look like an existing asset on the next
    // request.
    EXPECT_FALSE(fs::exists("Resources/Textures/moss.bkt"));
    EXPECT_EQ(other->path, "Resources\\Textures\\moss.bkt");
    EXPECT_EQ(FirstPixel(other->id), (std::vector<uint8_t>{255, 255, 255, 255}));
}

// A received folder may hold links where the copy goes: under the temporary's name of old, under
// the writer's temporary or as the ".bkt" itself. None is written through to the file it names.
TEST_F(TextureAssets, TheBktCopyNeverWritesThroughALinkLeadingOutOfTheFolder) {
    // The target lies beside the test's folder and not in it, so the test removes it itself at the
    // end.
    const fs::path outside = folder_.string() + "-outside";
    // The two images differ, so a write that went through the link would show as changed bytes in
    // the outside file.
    const std::vector<uint8_t> kept = SolidDDS(1, 2, 3, 4), rock = SolidDDS(10, 20, 30, 255);
    WriteBytes("Resources/Textures/rock.dds", rock);
    struct Case {
        const char* what;
        std::string link;
        // Tells whether the copy is expected to succeed: a link under a temporary name must not
        // stop it, while a link in place of the ".bkt" itself makes the manager refuse.
        bool written;
    };
    const Case cases[] = {
        {"the old temporary", "Resources/Textures/rock.bkt.temp", true},
        {"the temporary", Platform::TemporaryPathFor("Resources/Textures/rock.bkt"), true},
        {"the copy", "Resources/Textures/rock.bkt", false},
    };
    for (const Case& c : cases) {
        // The outside file is written afresh, so that one case cannot affect the comparison in the
        // next.
        WriteBytes(outside, kept);
        // The copy left by the case before is removed, since create_symlink fails on a name that
        // already exists. Removing an absent file is not an error.
        fs::remove("Resources/Textures/rock.bkt");
        fs::create_symlink(outside, c.link);
        // A new manager per case starts with an empty cache.
        AssetManager assets;
        const std::string output = CaptureOutput([&] { assets.GetTexture("Resources\\Textures\\rock.dds"); });
        EXPECT_EQ(ReadBytes(outside), kept) << c.what;
        if (c.written) {
            // is_symlink looks at the name itself and does not follow it, so this proves that the
            // result is a plain file and not the renamed link.
            EXPECT_FALSE(fs::is_symlink("Resources/Textures/rock.bkt")) << c.what;
            EXPECT_EQ(ReadBytes("Resources/Textures/rock.bkt"), rock) << c.what;
        } else {
            EXPECT_TRUE(fs::is_symlink("Resources/Textures/rock.bkt"));
            // Only the start of the output is compared. The refusal names the path with forward
            // slashes, the manager's own message with backslashes.
            EXPECT_EQ(output.rfind("\"Resources/Textures/rock.bkt\" leads outside the game folder; it is not written.\n"
                                   "Texture \"Resources\\Textures\\rock.bkt\" could not be written.\n",
                                   0),
                      0u)
                << output;
        }
        // This removes the link and not the file it leads to; if the writer has already replaced
        // or moved the link, nothing has to be left to remove.
        fs::remove(c.link);
    }
    fs::remove(outside);
}

TEST_F(TextureAssets, AMissingOrBrokenTexturePrintsItsMessageAndTheDefaultStandsIn) {
    AssetManager assets;
    WriteText("Resources/Textures/broken.bkt", "not a DDS file");
    for (const char* path : {"Resources\\Textures\\absent.bkt", "Resources\\Textures\\broken.bkt"}) {
        BK::Asset::Texture* texture = nullptr;
        const std::string output = CaptureOutput([&] { texture = assets.GetTexture(path); });
        // The whole output is compared, so an additional line from the reader would fail the test
        // too.
        EXPECT_EQ(output,
                  "Texture \"" + std::string(path) + "\" could not be loaded; the default texture stands in.\n");
        // The pointer is checked with an ASSERT because the following lines dereference it.
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->path, path);  // saved scenes keep the path that was asked for
        ASSERT_NE(texture->id, 0u);
        EXPECT_EQ(FirstPixel(texture->id), (std::vector<uint8_t>{255, 255, 255, 255}));
        EXPECT_TRUE(texture->standsIn);  // so that the renderer can put a role's own default in
        // Cached once: a second request prints nothing.
        EXPECT_EQ(CaptureOutput([&] { EXPECT_EQ(assets.GetTexture(path), texture); }), "");
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The cases are an endless device, a pipe without a writer, a folder and a file one byte over the
// limit. They have to be refused by their type or size, before any contents are read.
TEST_F(TextureAssets, OnlyRegularFilesUpToTheCapAreReadAndTheDefaultStandsIn) {
    // Each of these would hang a load or take gigabytes if it were read to its end.
    ASSERT_EQ(mkfifo("pipe.bkt", 0600), 0);
    fs::create_directories("folder.bkt");
    // resize_file works only on an existing file, so an empty one is made first.
    WriteText("huge.bkt", "");
    fs::resize_file("huge.bkt", BK::Asset::MaxAssetFileBytes + 1);  // sparse: nothing is written
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"/dev/zero", "\"/dev/zero\" is not a regular file"},
        {"pipe.bkt", "\"pipe.bkt\" is not a regular file"},
        {"folder.bkt", "\"folder.bkt\" is not a regular file"},
        {"huge.bkt", "\"huge.bkt\" is larger than 1024 MiB"},
    };
    AssetManager assets;
    for (const auto& c : cases) {
        BK::Asset::Texture* texture = nullptr;
        BK::Asset::Sprite* sprite = nullptr;
        // Texture and sprite requests share one capture; the pixel checks below then look at the
        // two results separately.
        const std::string output = CaptureOutput([&] {
            texture = assets.GetTexture(c.path);
            sprite = assets.GetSprite(c.path);
        });
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_NE(output.find("the default texture stands in"), std::string::npos) << output;
        EXPECT_EQ(FirstPixel(texture->id), (std::vector<uint8_t>{255, 255, 255, 255})) << c.path;
        EXPECT_EQ(FirstPixel(sprite->id), (std::vector<uint8_t>{255, 255, 255, 255})) << c.path;
    }
}

// Neither file carries pixel data, so the size named in the message can come only from the header.
TEST_F(TextureAssets, AnImageClaimingASideOver16384IsRefusedBeforeItIsDecoded) {
    // A PNG signature and header chunk (stb_image does not check its CRC) for 20000 x 100 RGBA.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores its sizes with the high byte first: 20000 becomes 0, 0, 78, 32 and 100 becomes 0,
    // 0, 0, 100.
    for (const uint32_t side : {20000u, 100u})
        png.insert(png.end(), {uint8_t(side >> 24), uint8_t(side >> 16), uint8_t(side >> 8), uint8_t(side)});
    // Depth 8 and colour type 6 mean RGBA with 8 bits a channel; three zero method bytes complete
    // the 13 bytes of the chunk, and the last four zeros take the place of the CRC.
    png.insert(png.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    WriteBytes("Resources/Textures/huge.png", png);
    // The height is 1, so one side over the limit is enough for a refusal, however few pixels the
    // image has in all.
    WriteText("Resources/Textures/wide.ppm", "P6\n20000 1\n255\n");

    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"Resources\\Textures\\huge.png", "An image of 20000 x 100 pixels is refused"},
        {"Resources\\Textures\\wide.ppm", "An image of 20000 x 1 pixels is refused"},
    };
    AssetManager assets;
    for (const auto& c : cases) {
        BK::Asset::Sprite* sprite = nullptr;
        const std::string output = CaptureOutput([&] { sprite = assets.GetSprite(c.path); });
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_NE(output.find("the default texture stands in"), std::string::npos) << output;
        // The width is that of the 4 x 4 default and not the 20000 claimed by the file.
        EXPECT_EQ(sprite->width, 4) << c.path;
        EXPECT_EQ(FirstPixel(sprite->id), (std::vector<uint8_t>{255, 255, 255, 255})) << c.path;
    }
}

TEST_F(TextureAssets, AnImageWithoutPixelsIsRefusedAndTheDefaultStandsIn) {
    // Headers alone: stb_image reads each as an image of that size.
    WriteText("Resources/Textures/empty.pgm", "P5\n# no pixels at all\n0 0\n255\n");
    // This file has a zero height only and the next a zero width only, so a check of just one side
    // would let one of them through.
    WriteText("Resources/Textures/flat.pgm", "P5\n7 0\n255\n");
    WriteText("Resources/Textures/thin.ppm", "P6\n0 3\n255\n");
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"Resources\\Textures\\empty.pgm", "An image of 0 x 0 pixels is refused: it holds no pixels."},
        {"Resources\\Textures\\flat.pgm", "An image of 7 x 0 pixels is refused: it holds no pixels."},
        {"Resources\\Textures\\thin.ppm", "An image of 0 x 3 pixels is refused: it holds no pixels."},
    };
    AssetManager assets;
    for (const auto& c : cases) {
        BK::Asset::Sprite* sprite = nullptr;
        const std::string output = CaptureOutput([&] { sprite = assets.GetSprite(c.path); });
        // The message is compared with its sizes, which shows that width and height are reported
        // in that order.
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_NE(output.find("the default texture stands in"), std::string::npos) << output;
        EXPECT_TRUE(sprite->standsIn) << c.path;
        EXPECT_EQ(sprite->width, 4) << c.path;
        EXPECT_EQ(FirstPixel(sprite->id), (std::vector<uint8_t>{255, 255, 255, 255})) << c.path;
    }
}

// Even with nothing to show, a request returns an object and not null; an id of 0 is what marks it
// as empty.
TEST_F(TextureAssets, WithoutTheDefaultEitherTheTextureStaysEmpty) {
    // SetUp has written the default, so it is taken away before the manager is made.
    fs::remove("Resources/Textures/default.bkt");
    AssetManager assets;
    const std::string output = CaptureOutput([&] {
        EXPECT_EQ(assets.GetTexture("Resources\\Textures\\absent.bkt")->id, 0u);
        EXPECT_EQ(assets.GetTexture(AssetManager::DefaultTexturePath)->id, 0u);
    });
    EXPECT_NE(output.find("\"Resources\\Textures\\absent.bkt\" could not be loaded"), std::string::npos) << output;
    // The default's own message ends after "could not be loaded", because there is no further
    // texture to stand in for it.
    EXPECT_NE(output.find("Texture \"Resources\\Textures\\default.bkt\" could not be loaded.\n"), std::string::npos)
        << output;
}

// The sides are unequal and not powers of two, so rescaling or swapping them would show in the
// checks.
TEST_F(TextureAssets, APngSpriteKeepsItsSizeHasNoMipLevelsAndIsPremultiplied) {
    const int width = 300, height = 200;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 200;
        pixels[i + 1] = 100;
        pixels[i + 2] = 50;
        pixels[i + 3] = 128;
    }
    // The last argument is the length of a row in bytes, 300 * 4 = 1200. PNG is lossless, so the
    // values below depend only on the loader.
    ASSERT_NE(stbi_write_png("Resources/Textures/panel.png", width, height, 4, pixels.data(), width * 4), 0);

    AssetManager assets;
    BK::Asset::Sprite* sprite = assets.GetSprite("Resources\\Textures\\panel.png");
    ASSERT_NE(sprite->id, 0u);
    EXPECT_EQ(sprite->width, 300);
    EXPECT_EQ(sprite->height, 200);
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> uploaded = ReadTexture(sprite->id, w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    // Premultiplying gives 200 * 128 / 255 = 100.4, 100 * 128 / 255 = 50.2 and 50 * 128 / 255 =
    // 25.1; the tolerance of 1 allows for either way of rounding. Alpha itself stays at 128.
    EXPECT_NEAR(uploaded[0], 100, 1);
    EXPECT_NEAR(uploaded[1], 50, 1);
    EXPECT_NEAR(uploaded[2], 25, 1);
    EXPECT_EQ(uploaded[3], 128);
    // These queries read the texture that ReadTexture left bound. maxLevel starts at -1 because 0
    // is the expected answer.
    GLint maxLevel = -1, minFilter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(maxLevel, 0);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // Sprites and textures are separate caches.
    EXPECT_TRUE(assets.textures.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureAssets, SpritesReadJpegAndDdsByContent) {
    const int side = 16;
    std::vector<uint8_t> rgb(side * side * 3, 0);
    // Only the first of three channels is set, which makes the image pure red.
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = 255;
    // The file name says nothing about the format: the loaders go by content.
    ASSERT_NE(stbi_write_jpg("Resources/Textures/photo.img", side, side, 3, rgb.data(), 95), 0);
    // The sheet is pure blue and the photo pure red, so a swap of the red and blue channels would
    // show in either format.
    WriteBytes("Resources/Textures/sheet.dds", SolidDDS(0, 0, 255, 255));

    AssetManager assets;
    BK::Asset::Sprite* photo = assets.GetSprite("Resources\\Textures\\photo.img");
    ASSERT_NE(photo->id, 0u);
    EXPECT_EQ(photo->width, side);
    // JPEG is lossy, so the colour is tested against bounds and not for equality.
    const std::vector<uint8_t> photoPixel = FirstPixel(photo->id);
    EXPECT_GT(photoPixel[0], 240);
    EXPECT_LT(photoPixel[2], 16);

    BK::Asset::Sprite* sheet = assets.GetSprite("Resources\\Textures\\sheet.dds");
    EXPECT_EQ(sheet->path, "Resources\\Textures\\sheet.bkt");  // the ".dds" copy applies to sprites too
    EXPECT_TRUE(fs::exists("Resources/Textures/sheet.bkt"));
    ASSERT_NE(sheet->id, 0u);
    EXPECT_EQ(sheet->width, 4);
    EXPECT_EQ(sheet->height, 4);
    EXPECT_EQ(FirstPixel(sheet->id), (std::vector<uint8_t>{0, 0, 255, 255}));
}

// The sprite's message differs from the texture's only in its first word, and like a texture the
// sprite keeps the path that was asked for.
TEST_F(TextureAssets, AMissingSpritePrintsItsMessageAndTheDefaultStandsIn) {
    AssetManager assets;
    BK::Asset::Sprite* sprite = nullptr;
    const std::string output = CaptureOutput([&] { sprite = assets.GetSprite("Resources\\Textures\\gone.png"); });
    EXPECT_EQ(output, "Sprite \"Resources\\Textures\\gone.png\" could not be loaded; the default texture stands in.\n");
    EXPECT_EQ(sprite->path, "Resources\\Textures\\gone.png");
    ASSERT_NE(sprite->id, 0u);
    // The size reported is that of the image standing in, since the missing file has none.
    EXPECT_EQ(sprite->width, 4);
    EXPECT_EQ(FirstPixel(sprite->id), (std::vector<uint8_t>{255, 255, 255, 255}));
}
