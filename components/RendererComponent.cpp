// Renderer component: default assets, and the scene record that names them.
#include "components/RendererComponent.h"

#include "components/Archive.h"
#include "components/detail/AssetRequests.h"

namespace BK::Component {

// Keeps each asset path paired with the pointer requested for it. Construction requests assets for
// the paths set by the member initialisers, Renew restores the default paths and requests again,
// and Persist hands each path to the archive together with its pointer. Serialize and Deserialize
// share that one walk, so key names and order can't differ between writing and reading.
RendererComponent::RendererComponent() {
    RequestAssets();
}

// Repeats the header's member initialisers by hand, so a default changed in one place must be
// changed in the other, or a renewed slot would differ from a new component.
void RendererComponent::Renew() {
    color = {1.0f, 1.0f, 1.0f, 1.0f};
    meshPath = Detail::DefaultModelPath;
    albedoMapPath = Detail::DefaultTexturePath;
    normalMapPath = Detail::DefaultNormalTexturePath;
    mraMapPath = Detail::DefaultTexturePath;
    emissiveMapPath = Detail::DefaultBlackTexturePath;
    emissiveIntensity = 1.0f;
    // Comes last because the pointers still belong to the previous paths until this call.
    RequestAssets();
}

void RendererComponent::RequestAssets() {
    mesh = Detail::RequestModel(meshPath.c_str());
    albedoMap = Detail::RequestTexture(albedoMapPath.c_str());
    normalMap = Detail::RequestTexture(normalMapPath.c_str());
    mraMap = Detail::RequestTexture(mraMapPath.c_str());
    emissiveMap = Detail::RequestTexture(emissiveMapPath.c_str());
}

template <class Archive>
void RendererComponent::Persist(Archive& archive) {
    archive.Value("Color", color);
    archive.AssetPath("MeshPath", meshPath, mesh, Detail::RequestModel);
    archive.AssetPath("AlbedoMapPath", albedoMapPath, albedoMap, Detail::RequestTexture);
    archive.AssetPath("NormalMapPath", normalMapPath, normalMap, Detail::RequestTexture);
    archive.AssetPath("MRAMapPath", mraMapPath, mraMap, Detail::RequestTexture);
    archive.AssetPath("EmissiveMapPath", emissiveMapPath, emissiveMap, Detail::RequestTexture);
    archive.Value("EmissiveIntensity", emissiveIntensity);
}

void RendererComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void RendererComponent::Deserialize(const rapidjson::Value& value) {
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
