// The default assets: make_default_assets writes the cube and the five textures, and the manager's
// start-up loads them (with the preloaded programs and the quad) without a single stand-in.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include <set>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "assets/AssetManager.h"
#include "assets/CubeMap.h"

using BK::Manager::AssetManager;
using namespace AssetTest;

namespace {

// For a 2D texture target and face are the same. For a cube map the whole map is bound, but size
// and texels are asked for per face. The image is taken to be square, since only its width is
// queried, and side is handed back to the caller.
std::vector<uint8_t> Pixels(GLenum target, uint32_t id, GLenum face, int& side) {
    glBindTexture(target, id);
    glGetTexLevelParameteriv(face, 0, GL_TEXTURE_WIDTH, &side);
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(face, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(target, 0);
    return pixels;
}

class DefaultAssets : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        // A skip or a fatal failure in the base's SetUp returns from that function only, so it has
        // to be looked for here before the tool is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Runs before each test, so the files are there when a test creates its AssetManager.
        ASSERT_TRUE(MakeDefaultAssets("Resources"));
    }
};

}  // namespace

TEST_F(DefaultAssets, TheToolWritesTheSixFiles) {
    for (const char* file : {"Resources/Models/cube.bkm", "Resources/Textures/default.bkt",
                             "Resources/Textures/defaultBlack.bkt", "Resources/Textures/defaultNormal.bkt",
                             "Resources/Textures/defaultParticle.bkt", "Resources/Textures/defaultSkybox.bkt"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
}

TEST_F(DefaultAssets, StartUpLoadsTheDefaultsWithoutStandIns) {
    AssetManager assets;
    const std::string output = CaptureOutput([&] { assets.LoadDefaultAssets(); });
    // No shader files here: only their messages and logs appear.
    EXPECT_EQ(output.find("stands in"), std::string::npos) << output;
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;

    struct Flat {
        const char* path;
        std::vector<uint8_t> rgba;
    };
    // The normal map's texel stands for a direction of about (0, 0, 1): 128 maps to nearly 0 and
    // 255 to 1 when the range 0 to 255 is spread over -1 to 1.
    const Flat flats[] = {{AssetManager::DefaultTexturePath, {255, 255, 255, 255}},
                          {AssetManager::DefaultBlackTexturePath, {0, 0, 0, 255}},
                          {AssetManager::DefaultNormalTexturePath, {128, 128, 255, 255}}};
    for (const Flat& flat : flats) {
        // Checked first because at() throws on a missing key, which would end the test without
        // naming the path.
        ASSERT_EQ(assets.textures.count(flat.path), 1u) << flat.path;
        const BK::Asset::Texture& texture = *assets.textures.at(flat.path);
        ASSERT_NE(texture.id, 0u) << flat.path;
        int side = 0;
        std::vector<uint8_t> pixels = Pixels(GL_TEXTURE_2D, texture.id, GL_TEXTURE_2D, side);
        // Keeps the first texel, which is the one compared with the expected colour.
        pixels.resize(4);
        EXPECT_EQ(pixels, flat.rgba) << flat.path;
    }
    // The particle: opaque towards the middle, clear at the corners.
    const BK::Asset::Texture& particle = *assets.textures.at(AssetManager::DefaultParticleTexturePath);
    int side = 0;
    const std::vector<uint8_t> pixels = Pixels(GL_TEXTURE_2D, particle.id, GL_TEXTURE_2D, side);
    ASSERT_EQ(side, 64);
    // For a side of 64 the middle texel is 32 * 64 + 32 = 2080, and the + 3 selects its alpha
    // byte.
    EXPECT_GT(pixels[((side / 2) * side + side / 2) * 4 + 3], 240);
    // Byte 3 is the alpha of texel 0, a corner of the image.
    EXPECT_EQ(pixels[3], 0);
    // The three flat textures and the particle. The sky box is not kept in this map.
    EXPECT_EQ(assets.textures.size(), 4u);

    // Builds the set in a lambda that is called at once, so that keys can be const. A set makes
    // the comparison independent of the order of the map.
    const std::set<std::string> keys = [&] {
        std::set<std::string> k;
        for (const auto& [key, program] : assets.programs)
            k.insert(key);
        return k;
    }();
    // A key is the vertex, fragment and, where there is one, geometry path joined without a
    // separator, with backslashes kept. Code that looks a program up must build exactly the same
    // string.
    EXPECT_EQ(keys, (std::set<std::string>{
                        "Resources\\Shaders\\default.vertResources\\Shaders\\default.frag",
                        "Resources\\Shaders\\pbr.vertResources\\Shaders\\pbr.frag",
                        "Resources\\Shaders\\pbr.vertResources\\Shaders\\debug.frag",
                        "Resources\\Shaders\\line.vertResources\\Shaders\\line.fragResources\\Shaders\\line.geom",
                        "Resources\\Shaders\\skybox.vertResources\\Shaders\\skybox.frag",
                        "Resources\\Shaders\\particle.vertResources\\Shaders\\particle.frag",
                        "Resources\\Shaders\\sprite.vertResources\\Shaders\\sprite.frag",
                    }));

    // The quad and the cube, and nothing else.
    ASSERT_EQ(assets.meshes.size(), 2u);
    EXPECT_NE(assets.meshes.at("Mesh1x1"), nullptr);
    // Asking for the default model again returns the mesh already held and does not load a second
    // one.
    EXPECT_EQ(assets.GetModel(AssetManager::DefaultModelPath), assets.meshes.at(AssetManager::DefaultModelPath).get());
}

TEST_F(DefaultAssets, TheCubeIsOneUnitWideWithOutwardFacingTriangles) {
    AssetManager assets;
    BK::Asset::Mesh* cube = assets.GetModel(AssetManager::DefaultModelPath);
    // Six faces with four vertices each, not eight shared corners, because every face needs its
    // own normal. Two triangles per face make 6 * 2 * 3 = 36 indices.
    ASSERT_EQ(cube->vertices.size(), 24u);
    ASSERT_EQ(cube->indices.size(), 36u);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(cube->halfExtents[axis], 0.5f, 1e-6f);
        EXPECT_NEAR(cube->center[axis], 0.0f, 1e-6f);
    }
    EXPECT_NE(cube->vao, 0u);
    for (size_t i = 0; i < cube->indices.size(); i += 3) {
        const BK::Asset::Vertex& a = cube->vertices[cube->indices[i]];
        const BK::Asset::Vertex& b = cube->vertices[cube->indices[i + 1]];
        const BK::Asset::Vertex& c = cube->vertices[cube->indices[i + 2]];
        // The cross product points towards the side from which a, b, c run counter-clockwise. A
        // positive dot product with the normal therefore means that winding and normal agree.
        const glm::vec3 facing = glm::cross(b.position - a.position, c.position - a.position);
        EXPECT_GT(glm::dot(facing, a.normal), 0.0f) << "triangle " << i / 3 << " is counter-clockwise from outside";
        // The sum is three times the triangle's centre. As the cube is centred on the origin, that
        // vector points outward, and only the sign of the product matters.
        EXPECT_GT(glm::dot(a.position + b.position + c.position, a.normal), 0.0f) << "normal points outward";
    }
}

TEST_F(DefaultAssets, TheDefaultSkyIsACubeMapAndTheDefaultSpriteReadsTheDdsTexture) {
    const uint32_t sky = BK::Asset::LoadCubeMap(AssetManager::DefaultSkyboxPath);
    ASSERT_NE(sky, 0u);
    int side = 0;
    const std::vector<uint8_t> up = Pixels(GL_TEXTURE_CUBE_MAP, sky, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, side);
    const std::vector<uint8_t> down = Pixels(GL_TEXTURE_CUBE_MAP, sky, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, side);
    EXPECT_EQ(side, 32);
    // Byte offset of the middle texel's red: (16 * 32 + 16) * 4 = 2112 for a side of 32. Blue is
    // two bytes further on.
    const size_t middle = ((side / 2) * side + side / 2) * 4;
    EXPECT_GT(up[middle + 2], up[middle]) << "the zenith is blue";
    EXPECT_LT(down[middle + 2], 100) << "the ground is dark";
    // Just above and just below the horizon the sky has one colour, the horizon's (the sample
    // scene's fog colour), so a fogged ground meets the sky without a darker band between them.
    const std::vector<uint8_t> east = Pixels(GL_TEXTURE_CUBE_MAP, sky, GL_TEXTURE_CUBE_MAP_POSITIVE_X, side);
    // Rows 15, 16 and 17 of a 32-texel side face, which straddle its middle, where the horizon
    // lies.
    for (const int row : {side / 2 - 1, side / 2, side / 2 + 1}) {
        const size_t texel = (row * side + side / 2) * 4;
        EXPECT_NEAR(east[texel], 191, 4) << "row " << row;
        EXPECT_NEAR(east[texel + 1], 217, 4) << "row " << row;
        EXPECT_NEAR(east[texel + 2], 242, 4) << "row " << row;
    }
    // LoadCubeMap returned a bare GL name, and this test deletes it itself.
    glDeleteTextures(1, &sky);

    AssetManager assets;
    // The same file is requested as a sprite here, and unlike the texture path this one reports
    // the image's size.
    BK::Asset::Sprite* sprite = assets.GetSprite(AssetManager::DefaultTexturePath);
    ASSERT_NE(sprite->id, 0u);
    EXPECT_EQ(sprite->width, 8);
    EXPECT_EQ(sprite->height, 8);
}
