// Script component: script objects made, copied, handed over and destroyed through the hooks;
// the scene record of the scripts, their variables and their enabled flags.
#include "components/MonoComponent.h"

#include <cstdio>
#include <utility>

#include "components/detail/Persistence.h"
#include "components/hooks/ScriptHooks.h"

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
    savedFields = other.savedFields;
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
    savedFields = other.savedFields;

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
      savedFields(std::move(other.savedFields)),
      initialized(other.initialized),
      started(other.started) {
    other.scripts.clear();
    other.enabled.clear();
    other.savedFields.clear();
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
    savedFields = std::move(other.savedFields);
    initialized = other.initialized;
    started = other.started;
    other.scripts.clear();
    other.enabled.clear();
    other.savedFields.clear();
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
    savedFields.clear();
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

// [SECTION] Scene record ------------------------------------------------------------------------

void MonoComponent::Serialize() {
    Serializer& serializer = Serializer::Instance();
    const auto& hooks = GetScriptHooks();
    serializer.BeginArray("Scripts");
    for (const auto& [className, instance] : scripts) {
        serializer.WriteString("SN", &className);
        serializer.BeginArray("ScriptVar");
        if (instance.object && hooks.writeScriptFields) {
            hooks.writeScriptFields(className, instance);
        } else if (const auto kept = savedFields.find(className); kept != savedFields.end() && kept->second) {
            for (const rapidjson::Value& entry : kept->second->GetArray()) {
                Detail::ReplayMembers(entry);
                serializer.NextArrayElement();
            }
        }
        serializer.EndArray();
        serializer.NextArrayElement();
    }
    serializer.EndArray();

    serializer.BeginArray("ScriptActive");
    for (const auto& [className, flag] : enabled) {
        serializer.WriteBool(className, &flag);
        serializer.NextArrayElement();
    }
    serializer.EndArray();
}

void MonoComponent::Deserialize(const rapidjson::Value& value) {
    // Script objects are made only while a file is read.
    if (!Serializer::Instance().IsReading())
        return;
    initialized = false;
    started = false;
    const rapidjson::Value* list = Detail::FindArray(value, "Scripts");
    if (!list)
        return;
    const rapidjson::Value* active = Detail::FindArray(value, "ScriptActive");
    const auto& hooks = GetScriptHooks();
    for (const rapidjson::Value& element : list->GetArray()) {
        const rapidjson::Value* name = Detail::FindMember(element, "SN");
        if (!name || !name->IsString())
            continue;
        const std::string className(name->GetString());
        // A class occurs once; a second object for it would only pin a handle nothing frees.
        if (scripts.contains(className))
            continue;
        const ScriptInstance instance = CreateScriptObject(className);
        if (const rapidjson::Value* entries = Detail::FindArray(element, "ScriptVar")) {
            if (instance.object && hooks.readScriptFields) {
                hooks.readScriptFields(className, instance, *entries);
            } else if (!entries->Empty()) {
                auto kept = std::make_shared<rapidjson::Document>();
                kept->CopyFrom(*entries, kept->GetAllocator());
                savedFields[className] = std::move(kept);
            }
        }
        scripts.emplace(className, instance);

        // Without "ScriptActive" every script is enabled; with it, a class it does not name is not.
        if (!active) {
            enabled.emplace(className, true);
            activeChanged.emplace(className, false);
            continue;
        }
        for (const rapidjson::Value& flags : active->GetArray()) {
            if (const rapidjson::Value* flag = Detail::FindMember(flags, className.c_str())) {
                enabled.emplace(className, flag->IsTrue());
                activeChanged.emplace(className, false);
                break;
            }
        }
    }
}

}  // namespace BK::Component
