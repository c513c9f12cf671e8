// The engine's single owner of textures, shader programs, meshes and sprites: one cache per kind,
// keyed by the path exactly as requested (after the ".dds" and ".fbx" conversions). An asset is
// created and loaded on its first request and lives until the manager is destroyed.
//
// Conversions: a ".dds" texture or sprite request copies the file byte for byte to the same name
// with ".bkt" and continues with the copy; a ".fbx" model request imports the file with Assimp and
// writes one ".bkm" (Assimp "assbin") per mesh, named after the mesh, beside it, the first standing
// for the request. A texture, sprite or model that cannot be loaded prints a message and is filled
// from the matching default asset instead, keeping its own path and marked standsIn (so that a
// user whose role has another default can put that in, or keep what it had); requests never
// yield null.
//
// The engine context installs the live instance (Current()) for the components' asset requests.
// Depends on the asset classes, Assimp and platform/Path.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/Mesh.h"
#include "assets/ShaderProgram.h"
#include "assets/Sprite.h"
#include "assets/Texture.h"
#include "core/Installed.h"

struct aiNode;
struct aiScene;
struct aiMesh;

namespace BK::Manager {

class AssetManager : public Installed<AssetManager> {
public:
    static constexpr const char* DefaultModelPath = "Resources\\Models\\cube.bkm";
    static constexpr const char* DefaultTexturePath = "Resources\\Textures\\default.bkt";
    static constexpr const char* DefaultBlackTexturePath = "Resources\\Textures\\defaultBlack.bkt";
    static constexpr const char* DefaultNormalTexturePath = "Resources\\Textures\\defaultNormal.bkt";
    static constexpr const char* DefaultParticleTexturePath = "Resources\\Textures\\defaultParticle.bkt";
    static constexpr const char* DefaultSkyboxPath = "Resources\\Textures\\defaultSkybox.bkt";

    // Creates the empty caches; needs no GL context.
    AssetManager();
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // The start-up loads, once the GL context exists: the four default textures, the seven
    // preloaded shader programs, the default cube and the quad Mesh1x1.
    void LoadDefaultAssets();

    // The manager that exists now, or null.

    void LoadTexture(const std::string& path);
    Asset::Texture* GetTexture(const std::string& path);
    Asset::Sprite* GetSprite(const std::string& path);

    // Programs are cached under vertexPath + fragmentPath + geometryPath.
    void LoadShaderProgram(const std::string& vertexPath, const std::string& fragmentPath,
                           const std::string& geometryPath = "");
    // The program cached under key, or null (nothing is added for an absent key).
    Asset::ShaderProgram* GetShaderProgram(const std::string& key);

    void LoadMesh(const std::string& path);
    Asset::Mesh* GetModel(const std::string& path);

    // Quads are cached under "Mesh" + width + "x" + height; every quad has the same geometry.
    void CreateQuadMesh(int32_t width, int32_t height);
    Asset::Mesh* GetQuadMesh(int32_t width, int32_t height);

    std::unordered_map<std::string, std::unique_ptr<Asset::Texture>> textures;
    std::unordered_map<std::string, std::unique_ptr<Asset::ShaderProgram>> programs;
    std::unordered_map<std::string, std::unique_ptr<Asset::Mesh>> meshes;
    std::unordered_map<std::string, std::unique_ptr<Asset::Sprite>> sprites;
};

// Appends the scene meshes that node and then, recursively, each child refer to, in order.
void CollectMeshes(const aiNode* node, const aiScene* scene, std::vector<aiMesh*>& list);

}  // namespace BK::Manager
