// The engine's single owner of meshes, textures and sprites: one cache per kind, keyed by the
// path exactly as requested. An asset is created and loaded on its first request and lives
// until the manager is destroyed; one whose load failed is cached and handed out all the same,
// so a request never yields null. Depends on the asset classes.
//
// Until the engine context can hand the manager out, the live instance is reachable through
// Current(): set by the constructor, cleared by the destructor.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "assets/Mesh.h"
#include "assets/Sprite.h"
#include "assets/Texture.h"

namespace BK::Manager {

class AssetManager {
public:
    AssetManager();
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // The manager that exists now, or null.
    static AssetManager* Current();

    Asset::Mesh* GetModel(const char* path);
    Asset::Texture* GetTexture(const char* path);
    Asset::Sprite* GetSprite(const char* path);

    std::unordered_map<std::string, std::unique_ptr<Asset::Mesh>> meshes;
    std::unordered_map<std::string, std::unique_ptr<Asset::Texture>> textures;
    std::unordered_map<std::string, std::unique_ptr<Asset::Sprite>> sprites;
};

}  // namespace BK::Manager
