// Asset caches: create and load on first request, unload everything on destruction.
#include "assets/AssetManager.h"

namespace BK::Manager {

namespace {

AssetManager* current = nullptr;

template <class T>
T* GetOrLoad(std::unordered_map<std::string, std::unique_ptr<T>>& cache, const char* path) {
    const std::string key = path ? path : "";
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second.get();
    T* asset = cache.emplace(key, std::make_unique<T>(key)).first->second.get();
    asset->Load();  // a failed load stays cached
    return asset;
}

template <class T>
void UnloadAll(std::unordered_map<std::string, std::unique_ptr<T>>& cache) {
    for (auto& [path, asset] : cache)
        asset->Unload();
    cache.clear();
}

}  // namespace

AssetManager::AssetManager() {
    current = this;
}

AssetManager::~AssetManager() {
    UnloadAll(textures);
    UnloadAll(sprites);
    UnloadAll(meshes);
    if (current == this)
        current = nullptr;
}

AssetManager* AssetManager::Current() {
    return current;
}

Asset::Mesh* AssetManager::GetModel(const char* path) {
    return GetOrLoad(meshes, path);
}

Asset::Texture* AssetManager::GetTexture(const char* path) {
    return GetOrLoad(textures, path);
}

Asset::Sprite* AssetManager::GetSprite(const char* path) {
    return GetOrLoad(sprites, path);
}

}  // namespace BK::Manager
