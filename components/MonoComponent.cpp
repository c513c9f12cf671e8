// Script component: script objects made, copied, handed over and destroyed through the hooks.
#include "components/MonoComponent.h"

#include <cstdio>
#include <utility>

#include "scripting/ScriptHooks.h"

namespace BK::Component {

using Scripting::GetScriptHooks;
using Scripting::ScriptInstance;

namespace {

ScriptInstance CreateScriptObject(const std::string& className) {
    const auto& hooks = GetScriptHooks();
    return hooks.createScriptObject ? hooks.createScriptObject(className) : ScriptInstance{};
}

}  // namespace

MonoComponent::MonoComponent(const MonoComponent& other)
    : Serialization::SerializarInterface(other), BKCS::BaseComponent() {
    for (const auto& [className, flag] : other.enabled) {
        enabled[className] = flag;
        activeChanged[className] = false;
    }
    for (const auto& [className, instance] : other.scripts)
        scripts.emplace(className, CreateScriptObject(className));
}

MonoComponent& MonoComponent::operator=(const MonoComponent& other) {
    if (this == &other)
        return *this;
    const auto& hooks = GetScriptHooks();
    for (const auto& [className, instance] : scripts) {
        if (instance.object && hooks.invokeMethod)
            hooks.invokeMethod(className, instance, "OnDestroy");
    }
    FreeHandles();
    scripts.clear();
    enabled.clear();
    activeChanged.clear();
    initialized = false;
    started = false;

    for (const auto& [className, flag] : other.enabled) {
        enabled[className] = flag;
        activeChanged[className] = false;
    }
    for (const auto& [className, source] : other.scripts) {
        const ScriptInstance& copy = scripts.emplace(className, CreateScriptObject(className)).first->second;
        if (source.object && copy.object && hooks.copyScriptFields)
            hooks.copyScriptFields(className, source, copy);
    }
    return *this;
}

MonoComponent::MonoComponent(MonoComponent&& other) noexcept
    : Serialization::SerializarInterface(other),
      BKCS::BaseComponent(other),
      scripts(std::move(other.scripts)),
      enabled(std::move(other.enabled)),
      initialized(other.initialized),
      started(other.started) {
    other.scripts.clear();
    other.enabled.clear();
}

MonoComponent& MonoComponent::operator=(MonoComponent&& other) noexcept {
    if (this == &other)
        return *this;
    // The handles move with the entries. The target's previous entries are dropped without a
    // script call (the array releases a slot before it moves a component in); their handles
    // are freed so that no object stays pinned.
    FreeHandles();
    owner = other.owner;
    scripts = std::move(other.scripts);
    enabled = std::move(other.enabled);
    initialized = other.initialized;
    started = other.started;
    other.scripts.clear();
    other.enabled.clear();
    return *this;
}

MonoComponent::~MonoComponent() {
    FreeHandles();
}

void MonoComponent::OnInsert() {
    initialized = true;
    started = false;
}

void MonoComponent::Release() {
    const auto& hooks = GetScriptHooks();
    for (const auto& [className, instance] : scripts) {
        if (!instance.object) {
            std::printf("WARNING: Empty MonoClas Object Found\n");
            continue;
        }
        if (hooks.invokeMethod)
            hooks.invokeMethod(className, instance, "OnDestroy");
        if (hooks.removeEntityScript)
            hooks.removeEntityScript(instance, owner);
    }
    FreeHandles();
    scripts.clear();
    enabled.clear();
    activeChanged.clear();
    initialized = false;
    started = false;
}

void MonoComponent::FreeHandles() {
    const auto& hooks = GetScriptHooks();
    for (auto& [className, instance] : scripts) {
        if (instance.gcHandle != 0 && hooks.freeHandle)
            hooks.freeHandle(instance.gcHandle);
        instance.gcHandle = 0;
    }
}

void MonoComponent::Serialize() {
    // Written by the component persistence.
}

void MonoComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
