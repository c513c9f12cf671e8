// Asset caches, the ".dds" and ".fbx" conversions, default stand-ins and the start-up loads.
//
// Sections: conversions, stand-ins, caches, start-up and shutdown.
#include "assets/AssetManager.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>

#include <cstring>
#include <string_view>

#include "assets/FileBytes.h"
#include "platform/AtomicFile.h"
#include "platform/GameFolder.h"
#include "platform/Log.h"
#include "platform/Path.h"

namespace BK::Manager {

namespace {

// RemoveComponent strips tangents and bitangents, colours, textures, lights, cameras and materials.
constexpr int StrippedComponents = aiComponent_TANGENTS_AND_BITANGENTS | aiComponent_COLORS | aiComponent_TEXTURES |
                                   aiComponent_LIGHTS | aiComponent_CAMERAS | aiComponent_MATERIALS;
constexpr unsigned ImportSteps = aiProcess_JoinIdenticalVertices | aiProcess_Triangulate | aiProcess_RemoveComponent |
                                 aiProcess_ImproveCacheLocality | aiProcess_OptimizeMeshes | aiProcess_FlipUVs;
static_assert(StrippedComponents == 0xB8C && ImportSteps == 0xA0081A);

// The text from the last '.' on; empty when there is none.
std::string Extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

// Replaces target whole (platform/AtomicFile.h); false, with the reason logged, when it is not written.
bool WriteConverted(const std::string& nativeTarget, std::string_view bytes) {
    const Platform::ReplaceResult result = Platform::ReplaceFile(nativeTarget, bytes);
    if (result.failedAt == Platform::ReplaceResult::Step::Outside)
        Platform::ReportOutside(nativeTarget, "written");
    else if (!result)
        Platform::Log(Platform::LogLevel::Error, "\"%s\" could not be replaced: %s.\n", nativeTarget.c_str(),
                      std::strerror(result.error));
    return static_cast<bool>(result);
}

// ---------------------------------------------------------------------------------------------
// Conversions

// ".dds" (exactly, case-sensitive) becomes ".bkt", with the file copied byte for byte. A source
// that cannot be read leaves any existing ".bkt" as it is.
std::string ConvertTexturePath(const std::string& path) {
    if (Extension(path) != ".dds")
        return path;
    const std::string target = path.substr(0, path.rfind('.')) + ".bkt";
    std::vector<uint8_t> bytes;
    if (!Asset::ReadFileBytes(Platform::NativePath(path), bytes))
        Platform::Log(Platform::LogLevel::Error, "Texture source \"%s\" could not be read; \"%s\" is left as it is.\n",
                      path.c_str(), target.c_str());
    else if (!WriteConverted(Platform::NativePath(target),
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        Platform::Log(Platform::LogLevel::Error, "Texture \"%s\" could not be written.\n", target.c_str());
    return target;
}

// Exports one mesh of an imported scene as a single-mesh "assbin" file: a shallow copy of the scene
// whose mesh list holds only that mesh.
bool ExportSingleMesh(Assimp::Exporter& exporter, const aiScene& scene, aiMesh* mesh, const std::string& nativePath) {
    aiScene single;
    single.mFlags = scene.mFlags;
    single.mRootNode = scene.mRootNode;
    single.mNumMeshes = 1;
    single.mMeshes = &mesh;
    single.mNumMaterials = scene.mNumMaterials;
    single.mMaterials = scene.mMaterials;
    single.mNumAnimations = scene.mNumAnimations;
    single.mAnimations = scene.mAnimations;
    single.mNumTextures = scene.mNumTextures;
    single.mTextures = scene.mTextures;
    single.mNumLights = scene.mNumLights;
    single.mLights = scene.mLights;
    single.mNumCameras = scene.mNumCameras;
    single.mCameras = scene.mCameras;
    single.mMetaData = scene.mMetaData;
    single.mName = scene.mName;

    // The dump's header records the name of the file it was written to: it stays the temporary's
    // name the conversion always used, so converted files keep their bytes.
    Assimp::ExportProperties properties;
    properties.SetPropertyString(AI_CONFIG_EXPORT_BLOB_NAME, nativePath + ".temp");
    const aiExportDataBlob* blob = exporter.ExportToBlob(&single, "assbin", 0u, &properties);

    // The copy borrows everything: nothing may be freed through it.
    single.mRootNode = nullptr;
    single.mNumMeshes = 0;
    single.mMeshes = nullptr;
    single.mNumMaterials = 0;
    single.mMaterials = nullptr;
    single.mNumAnimations = 0;
    single.mAnimations = nullptr;
    single.mNumTextures = 0;
    single.mTextures = nullptr;
    single.mNumLights = 0;
    single.mLights = nullptr;
    single.mNumCameras = 0;
    single.mCameras = nullptr;
    single.mMetaData = nullptr;

    // The assbin exporter writes one file: the head of the blob chain.
    const bool written =
        blob && WriteConverted(nativePath, std::string_view(static_cast<const char*>(blob->data), blob->size));
    exporter.FreeBlob();
    return written;
}

// Imports an ".fbx" file and writes one ".bkm" per mesh into its folder. Returns the path of the
// first file written, or empty when none was.
std::string ConvertModel(const std::string& path) {
    // The folder ends at the last separator of either kind; a bare file name lies in the working directory.
    const size_t separator = path.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator);

    // Read through the guarded read, as every asset is, then imported from memory.
    std::vector<uint8_t> bytes;
    if (!Asset::ReadFileBytes(Platform::NativePath(path), bytes)) {
        Platform::Log(Platform::LogLevel::Error, "Model \"%s\" could not be imported: the file cannot be read\n",
                      path.c_str());
        return {};
    }
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, StrippedComponents);
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), ImportSteps, "fbx");
    if (!scene || !scene->mRootNode) {
        Platform::Log(Platform::LogLevel::Error, "Model \"%s\" could not be imported: %s\n", path.c_str(),
                      importer.GetErrorString());
        return {};
    }
    std::vector<aiMesh*> collected;
    CollectMeshes(scene->mRootNode, scene, collected);

    Assimp::Exporter exporter;
    std::string first;
    for (aiMesh* mesh : collected) {
        const std::string name(mesh->mName.data, mesh->mName.length);
        if (!Platform::IsSafeFileName(name)) {
            Platform::Log(Platform::LogLevel::Error,
                          "Mesh \"%s\" of \"%s\" was not written: its name cannot be used as a file name.\n",
                          name.c_str(), path.c_str());
            continue;
        }
        const std::string target = folder.empty() ? name + ".bkm" : folder + "\\" + name + ".bkm";
        if (!ExportSingleMesh(exporter, *scene, mesh, Platform::NativePath(target))) {
            Platform::Log(Platform::LogLevel::Error, "Mesh \"%s\" of \"%s\" could not be written to \"%s\".\n",
                          name.c_str(), path.c_str(), target.c_str());
            continue;
        }
        if (first.empty())
            first = target;
    }
    if (first.empty() && collected.empty())
        Platform::Log(Platform::LogLevel::Error, "Model \"%s\" holds no mesh.\n", path.c_str());
    return first;
}

// ---------------------------------------------------------------------------------------------
// Stand-ins

void LoadOrStandIn(Asset::Texture& texture) {
    texture.standsIn = false;
    if (texture.Load())
        return;
    if (texture.path == AssetManager::DefaultTexturePath) {
        Platform::Log(Platform::LogLevel::Error, "Texture \"%s\" could not be loaded.\n", texture.path.c_str());
        return;
    }
    Platform::Log(Platform::LogLevel::Error, "Texture \"%s\" could not be loaded; the default texture stands in.\n",
                  texture.path.c_str());
    texture.standsIn = texture.LoadFrom(AssetManager::DefaultTexturePath);
}

void LoadOrStandIn(Asset::Sprite& sprite) {
    sprite.standsIn = false;
    if (sprite.Load())
        return;
    if (sprite.path == AssetManager::DefaultTexturePath) {
        Platform::Log(Platform::LogLevel::Error, "Sprite \"%s\" could not be loaded.\n", sprite.path.c_str());
        return;
    }
    Platform::Log(Platform::LogLevel::Error, "Sprite \"%s\" could not be loaded; the default texture stands in.\n",
                  sprite.path.c_str());
    sprite.standsIn = sprite.LoadFrom(AssetManager::DefaultTexturePath);
}

void StandInModel(Asset::Mesh& mesh) {
    if (mesh.path == AssetManager::DefaultModelPath) {
        Platform::Log(Platform::LogLevel::Error, "Model \"%s\" could not be loaded.\n", mesh.path.c_str());
        return;
    }
    Platform::Log(Platform::LogLevel::Error, "Model \"%s\" could not be loaded; the default cube stands in.\n",
                  mesh.path.c_str());
    mesh.standsIn = mesh.LoadFrom(AssetManager::DefaultModelPath);
}

}  // namespace

void CollectMeshes(const aiNode* node, const aiScene* scene, std::vector<aiMesh*>& list) {
    if (!node)
        return;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const unsigned index = node->mMeshes[i];
        if (index < scene->mNumMeshes && scene->mMeshes[index])
            list.push_back(scene->mMeshes[index]);
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        CollectMeshes(node->mChildren[i], scene, list);
}

// ---------------------------------------------------------------------------------------------
// Caches

void AssetManager::LoadTexture(const std::string& path) {
    auto& slot = textures[path];
    if (slot)
        return;
    slot = std::make_unique<Asset::Texture>(path);
    LoadOrStandIn(*slot);
}

Asset::Texture* AssetManager::GetTexture(const std::string& path) {
    const std::string resolved = ConvertTexturePath(path);
    LoadTexture(resolved);
    return textures[resolved].get();
}

Asset::Sprite* AssetManager::GetSprite(const std::string& path) {
    const std::string resolved = ConvertTexturePath(path);
    auto& slot = sprites[resolved];
    if (!slot) {
        slot = std::make_unique<Asset::Sprite>(resolved);
        LoadOrStandIn(*slot);
    }
    return slot.get();
}

void AssetManager::LoadShaderProgram(const std::string& vertexPath, const std::string& fragmentPath,
                                     const std::string& geometryPath) {
    auto& slot = programs[vertexPath + fragmentPath + geometryPath];
    if (slot)
        return;
    slot = std::make_unique<Asset::ShaderProgram>(vertexPath, fragmentPath, geometryPath);
    slot->Compile();
}

Asset::ShaderProgram* AssetManager::GetShaderProgram(const std::string& key) {
    // A lookup before the load must not leave an empty entry that would stop the load later.
    const auto found = programs.find(key);
    return found == programs.end() ? nullptr : found->second.get();
}

void AssetManager::LoadMesh(const std::string& path) {
    auto& slot = meshes[path];
    if (slot)
        return;
    slot = std::make_unique<Asset::Mesh>(path);
    if (!slot->Load())
        StandInModel(*slot);
}

Asset::Mesh* AssetManager::GetModel(const std::string& path) {
    if (Extension(path) == ".fbx") {
        const std::string converted = ConvertModel(path);
        if (converted.empty()) {
            // Nothing was written: the request's own entry holds the cube, and a later request converts again.
            auto& slot = meshes[path];
            if (!slot) {
                slot = std::make_unique<Asset::Mesh>(path);
                StandInModel(*slot);
            }
            return slot.get();
        }
        LoadMesh(converted);
        return meshes[converted].get();
    }
    LoadMesh(path);
    return meshes[path].get();
}

void AssetManager::CreateQuadMesh(int32_t width, int32_t height) {
    auto& slot = meshes["Mesh" + std::to_string(width) + "x" + std::to_string(height)];
    if (slot)
        return;
    slot = std::make_unique<Asset::Mesh>("");
    const Math::Vec3 normal(0.0f, 0.0f, 1.0f);
    slot->vertices = {
        {{-0.5f, -0.5f, 0.0f}, {0.0f, 1.0f}, normal},
        {{0.5f, -0.5f, 0.0f}, {1.0f, 1.0f}, normal},
        {{0.5f, 0.5f, 0.0f}, {1.0f, 0.0f}, normal},
        {{-0.5f, 0.5f, 0.0f}, {0.0f, 0.0f}, normal},
    };
    slot->indices = {0, 1, 2, 2, 3, 0};
    slot->Upload();
}

Asset::Mesh* AssetManager::GetQuadMesh(int32_t width, int32_t height) {
    CreateQuadMesh(width, height);
    return meshes["Mesh" + std::to_string(width) + "x" + std::to_string(height)].get();
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

AssetManager::AssetManager() = default;

void AssetManager::LoadDefaultAssets() {
    LoadTexture(DefaultTexturePath);
    LoadTexture(DefaultBlackTexturePath);
    LoadTexture(DefaultNormalTexturePath);
    LoadTexture(DefaultParticleTexturePath);

    LoadShaderProgram("Resources\\Shaders\\default.vert", "Resources\\Shaders\\default.frag");
    LoadShaderProgram("Resources\\Shaders\\pbr.vert", "Resources\\Shaders\\pbr.frag");
    LoadShaderProgram("Resources\\Shaders\\pbr.vert", "Resources\\Shaders\\debug.frag");
    LoadShaderProgram("Resources\\Shaders\\line.vert", "Resources\\Shaders\\line.frag",
                      "Resources\\Shaders\\line.geom");
    LoadShaderProgram("Resources\\Shaders\\skybox.vert", "Resources\\Shaders\\skybox.frag");
    LoadShaderProgram("Resources\\Shaders\\particle.vert", "Resources\\Shaders\\particle.frag");
    LoadShaderProgram("Resources\\Shaders\\sprite.vert", "Resources\\Shaders\\sprite.frag");

    LoadMesh(DefaultModelPath);
    CreateQuadMesh(1, 1);
}

AssetManager::~AssetManager() {
    for (auto& [path, texture] : textures)
        texture->Unload();
    textures.clear();
    for (auto& [path, sprite] : sprites)
        sprite->Unload();
    sprites.clear();
    programs.clear();  // each deletes its GL program
    meshes.clear();    // each deletes its GL buffers
}

}  // namespace BK::Manager
