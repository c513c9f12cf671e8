// How component constructors and readers resolve asset paths: through the live AssetManager,
// or to null when there is none (components built before start-up or in tests).
// Depends on assets/AssetManager.h.
#pragma once

#include "assets/AssetManager.h"

namespace BK::Component::Detail {

inline constexpr const char* DefaultModelPath = "Resources\\Models\\cube.bkm";
inline constexpr const char* DefaultTexturePath = "Resources\\Textures\\default.bkt";
inline constexpr const char* DefaultNormalTexturePath = "Resources\\Textures\\defaultNormal.bkt";
inline constexpr const char* DefaultBlackTexturePath = "Resources\\Textures\\defaultBlack.bkt";
inline constexpr const char* DefaultParticleTexturePath = "Resources\\Textures\\defaultParticle.bkt";

inline Asset::Mesh* RequestModel(const char* path) {
    auto* assets = Manager::AssetManager::Current();
    return assets ? assets->GetModel(path) : nullptr;
}

inline Asset::Texture* RequestTexture(const char* path) {
    auto* assets = Manager::AssetManager::Current();
    return assets ? assets->GetTexture(path) : nullptr;
}

inline Asset::Sprite* RequestSprite(const char* path) {
    auto* assets = Manager::AssetManager::Current();
    return assets ? assets->GetSprite(path) : nullptr;
}

}  // namespace BK::Component::Detail
