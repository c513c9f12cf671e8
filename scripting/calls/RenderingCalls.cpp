// BK.Renderer, BK.ParticleEmitter and BK.Light: a renderer's tint, mesh, texture maps and
// emissive intensity; an emitter's play flag and every spawn setting; a light's colour and
// intensity. Every call checks the id and the component (a bad one prints a message naming the
// call and gives a neutral result). Asset setters load through the AssetManager and keep the
// asset in use when the path does not load; the path fields stay as they are, saving writes the
// path of the asset in use.
// Depends on scripting/calls/CallRows.h, assets/AssetManager.h and the three components.
//
// Sections: shared helpers, BK.Renderer, BK.ParticleEmitter, BK.Light, registration.
#include <string>

#include "assets/AssetManager.h"
#include "components/LightComponent.h"
#include "components/ParticleEmitterComponent.h"
#include "components/RendererComponent.h"
#include "engine/GameWindow.h"
#include "scripting/calls/CallFamilies.h"
#include "scripting/calls/CallRows.h"

namespace BK::Scripting::Calls {

namespace {

using Component::LightComponent;
using Component::ParticleEmitterComponent;
using Component::RendererComponent;

// ---------------------------------------------------------------------------------------------
// Shared helpers

// How a field crosses the boundary: as itself, except bool, which is one byte.
template <class Field>
struct Wire {
    using Type = Field;
    static Type Out(const Field& field) { return field; }
    static Field In(const Type& value) { return value; }
};

template <>
struct Wire<bool> {
    using Type = Bool;
    static Type Out(bool field) { return ToBool(field); }
    static bool In(Type value) { return value != 0; }
};

template <class Field>
using WireOf = typename Wire<Field>::Type;

// The setting's value as a call returns it, and the value every getter returns without a
// component (every field type here is zero when value-initialised).
template <class Component, class Field>
WireOf<Field> GetField(int32_t id, Field Component::*member, const char* call) {
    return Guarded(call, WireOf<Field>{}, [&] {
        const Component* component = Find<Component>(id, call);
        return component ? Wire<Field>::Out(component->*member) : WireOf<Field>{};
    });
}

template <class Component, class Field>
void SetField(int32_t id, Field Component::*member, const WireOf<Field>& value, const char* call) {
    Guarded(call, [&] {
        if (Component* component = Find<Component>(id, call))
            component->*member = Wire<Field>::In(value);
    });
}

Manager::AssetManager* Assets(const char* call) {
    Engine::GameWindow* engine = EngineContext();
    Manager::AssetManager* assets = engine ? engine->assetManager.get() : nullptr;
    if (!assets)
        Report(call, "no asset manager is running");
    return assets;
}

// The script's path as text; false (with a message) for a null string.
bool PathOf(MonoString* path, const char* call, std::string& text) {
    const Utf8 utf8(path);
    if (utf8.Null()) {
        Report(call, "the path is null; the asset in use stays");
        return false;
    }
    text = utf8.Text();
    return true;
}

// The texture at the path, or null when it did not load (the asset manager caches a stand-in
// for it, which must not replace the asset in use).
Asset::Texture* LoadTexture(MonoString* path, const char* call) {
    std::string text;
    if (!PathOf(path, call, text))
        return nullptr;
    Manager::AssetManager* assets = Assets(call);
    if (!assets)
        return nullptr;
    Asset::Texture* texture = assets->GetTexture(text);
    if (!texture || texture->standsIn || texture->id == 0) {
        Report(call, "texture \"" + text + "\" could not be loaded; the texture in use stays");
        return nullptr;
    }
    return texture;
}

Asset::Mesh* LoadModel(MonoString* path, const char* call) {
    std::string text;
    if (!PathOf(path, call, text))
        return nullptr;
    Manager::AssetManager* assets = Assets(call);
    if (!assets)
        return nullptr;
    Asset::Mesh* mesh = assets->GetModel(text);
    if (!mesh || mesh->standsIn || mesh->vertices.empty()) {
        Report(call, "model \"" + text + "\" could not be loaded; the mesh in use stays");
        return nullptr;
    }
    return mesh;
}

template <class Component, class Loaded>
void SetAsset(int32_t id, Loaded* Component::*member, MonoString* path, Loaded* (*load)(MonoString*, const char*),
              const char* call) {
    Guarded(call, [&] {
        Component* component = Find<Component>(id, call);
        if (!component)
            return;
        if (Loaded* asset = load(path, call))
            component->*member = asset;
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// BK.Renderer

namespace Renderer {

void SetTint(const char* call, int32_t id, Colour color) {
    SetField(id, &RendererComponent::color, color, call);
}

void SetMesh(const char* call, int32_t id, MonoString* path) {
    SetAsset(id, &RendererComponent::mesh, path, LoadModel, call);
}

void SetAlbedoMap(const char* call, int32_t id, MonoString* path) {
    SetAsset(id, &RendererComponent::albedoMap, path, LoadTexture, call);
}

void SetNormalMap(const char* call, int32_t id, MonoString* path) {
    SetAsset(id, &RendererComponent::normalMap, path, LoadTexture, call);
}

void SetMRAMap(const char* call, int32_t id, MonoString* path) {
    SetAsset(id, &RendererComponent::mraMap, path, LoadTexture, call);
}

void SetEmissiveMap(const char* call, int32_t id, MonoString* path) {
    SetAsset(id, &RendererComponent::emissiveMap, path, LoadTexture, call);
}

void SetEmissiveIntensity(const char* call, int32_t id, float intensity) {
    SetField(id, &RendererComponent::emissiveIntensity, intensity, call);
}

// An entity without the component is no error here: its answer is the unit cube's half size,
// quietly. A component without a mesh has none.
Vector3 GetRendererHalfExtents(const char* call, int32_t id) {
    const Vector3 unitCube(0.5f);
    return Guarded(call, unitCube, [&] {
        if (!Alive(id, call))
            return unitCube;
        const auto [renderer, found] = CallWorld()->TryGetComponent<RendererComponent>(ToEntity(id));
        if (!found)
            return unitCube;
        return renderer->mesh ? renderer->mesh->halfExtents : Vector3(0.0f);
    });
}

}  // namespace Renderer

// ---------------------------------------------------------------------------------------------
// BK.ParticleEmitter

namespace ParticleEmitter {

// Spawning stops and starts; particles already alive live on.
void Play(const char* call, int32_t id) {
    SetField(id, &ParticleEmitterComponent::playing, Bool{1}, call);
}

void Stop(const char* call, int32_t id) {
    SetField(id, &ParticleEmitterComponent::playing, Bool{0}, call);
}

void SetXYFrames(const char* call, int32_t id, int32_t x, int32_t y) {
    Guarded(call, [&] {
        if (ParticleEmitterComponent* emitter = Find<ParticleEmitterComponent>(id, call)) {
            emitter->xFrames = x;
            emitter->yFrames = y;
        }
    });
}

void SetTexture(const char* call, int32_t id, MonoString* path) {
    SetAsset(id, &ParticleEmitterComponent::texture, path, LoadTexture, call);
}

}  // namespace ParticleEmitter

// ---------------------------------------------------------------------------------------------
// BK.Light

namespace Light {

void SetColor(const char* call, int32_t id, Colour color) {
    SetField(id, &LightComponent::color, color, call);
}

void SetIntensity(const char* call, int32_t id, float intensity) {
    SetField(id, &LightComponent::intensity, intensity, call);
}

Colour GetColor(const char* call, int32_t id) {
    return GetField(id, &LightComponent::color, call);
}

float GetIntensity(const char* call, int32_t id) {
    return GetField(id, &LightComponent::intensity, call);
}

}  // namespace Light

// ---------------------------------------------------------------------------------------------
// Registration

// The rows of RenderingCalls.def; the emitter's settings are field rows (scripting/calls/CallRows.h).
void AddRenderingCalls(std::vector<InternalCall>& table) {
#include "scripting/calls/RenderingCalls.def"
}

}  // namespace BK::Scripting::Calls
