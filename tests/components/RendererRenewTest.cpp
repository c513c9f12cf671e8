// The renderer's renewal, which a scene load runs on a used slot before reading into it: the
// component ends as a new one would be, assets included.
#include <gtest/gtest.h>

#include "assets/AssetManager.h"
#include "components/Components.h"

using BK::Component::RendererComponent;

namespace {

// The asset pointers are compared by address, so a renewed component must hold the very objects a
// new one gets, not equal copies of them.
void ExpectSame(const RendererComponent& renewed, const RendererComponent& fresh) {
    EXPECT_EQ(renewed.color.red, fresh.color.red);
    EXPECT_EQ(renewed.color.green, fresh.color.green);
    EXPECT_EQ(renewed.color.blue, fresh.color.blue);
    EXPECT_EQ(renewed.color.alpha, fresh.color.alpha);
    EXPECT_EQ(renewed.meshPath, fresh.meshPath);
    EXPECT_EQ(renewed.albedoMapPath, fresh.albedoMapPath);
    EXPECT_EQ(renewed.normalMapPath, fresh.normalMapPath);
    EXPECT_EQ(renewed.mraMapPath, fresh.mraMapPath);
    EXPECT_EQ(renewed.emissiveMapPath, fresh.emissiveMapPath);
    EXPECT_EQ(renewed.mesh, fresh.mesh);
    EXPECT_EQ(renewed.albedoMap, fresh.albedoMap);
    EXPECT_EQ(renewed.normalMap, fresh.normalMap);
    EXPECT_EQ(renewed.mraMap, fresh.mraMap);
    EXPECT_EQ(renewed.emissiveMap, fresh.emissiveMap);
    EXPECT_EQ(renewed.emissiveIntensity, fresh.emissiveIntensity);
}

// Changes the colour, the paths and the intensity, mixing long, one-character and empty strings.
// The asset pointers are left alone; a caller that wants them renewed clears them itself.
void Scribble(RendererComponent& renderer) {
    renderer.color = {0.1f, 0.2f, 0.3f, 0.4f};
    renderer.meshPath = "Resources\\Models\\a mesh with a long name.bkm";
    renderer.albedoMapPath = "x";
    renderer.normalMapPath.clear();
    renderer.mraMapPath = "Resources\\Textures\\other.bkt";
    renderer.emissiveMapPath = "Resources\\Textures\\glow.bkt";
    renderer.emissiveIntensity = 3.0f;
}

}  // namespace

TEST(RendererRenew, EndsAsANewComponentWithAndWithoutAnAssetManager) {
    {
        // This half runs before the test installs its manager.
        RendererComponent renderer;
        Scribble(renderer);
        renderer.Renew();
        ExpectSame(renderer, RendererComponent());
    }
    BK::Manager::AssetManager assets;
    BK::Manager::AssetManager::Install(&assets);
    RendererComponent renderer;
    Scribble(renderer);
    // Cleared by hand, so that equality below can hold only if Renew fetches the assets again.
    renderer.mesh = nullptr;
    renderer.albedoMap = renderer.normalMap = renderer.mraMap = renderer.emissiveMap = nullptr;
    renderer.Renew();
    const RendererComponent fresh;
    // Without this check, two null pointers would compare equal and the test would pass with no
    // asset fetched.
    ASSERT_NE(fresh.mesh, nullptr);
    ExpectSame(renderer, fresh);
    // The manager is a local object, so the installed pointer must be taken back before it goes
    // out of scope.
    BK::Manager::AssetManager::Install(nullptr);
}
