// Script component: script objects made, copied, handed over and destroyed through the hooks;
// the scene record of the scripts, their variables and their enabled flags.
#include "components/MonoComponent.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/Archive.h"
#include "components/hooks/ScriptHooks.h"
#include "platform/Log.h"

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
            Platform::Log(Platform::LogLevel::Warning, "WARNING: Empty MonoClas Object Found\n");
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

void MonoComponent::RemoveScript(const std::string& className) {
    if (const auto found = scripts.find(className); found != scripts.end()) {
        const auto& hooks = GetScriptHooks();
        if (found->second.gcHandle != 0 && hooks.freeHandle)
            hooks.freeHandle(found->second.gcHandle);
        scripts.erase(found);
    }
    enabled.erase(className);
    activeChanged.erase(className);
    savedFields.erase(className);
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

namespace {

// An element of "Scripts" (a class and its object), and of "ScriptActive" (a class's flag).
struct ScriptRecord {
    std::string className;
    ScriptInstance instance;
};

struct ScriptFlag {
    std::string className;
    bool enabled = false;
};

// A script's "ScriptVar" entries: the runtime writes and reads those of a live object; without
// one they are kept as read and written back.
template <class Archive>
void PersistScriptFields(Archive& archive, MonoComponent& component, const ScriptRecord& script) {
    const auto& hooks = GetScriptHooks();
    archive.WholeArray("ScriptVar", [&](auto& entries) {
        if constexpr (Archive::Writing) {
            if (script.instance.object && hooks.writeScriptFields) {
                hooks.writeScriptFields(script.className, script.instance);
            } else if (const auto kept = component.savedFields.find(script.className);
                       kept != component.savedFields.end() && kept->second) {
                for (const rapidjson::Value& entry : kept->second->GetArray()) {
                    Detail::ReplayMembers(entry);
                    entries.Next();
                }
            }
        } else {
            if (script.instance.object && hooks.readScriptFields) {
                hooks.readScriptFields(script.className, script.instance, entries.Source());
            } else if (!entries.Source().Empty()) {
                auto kept = std::make_shared<rapidjson::Document>();
                kept->CopyFrom(entries.Source(), kept->GetAllocator());
                component.savedFields[script.className] = std::move(kept);
            }
        }
    });
}

// One element of "Scripts": the class name, then the variables. Reading skips an element without
// a class name and a class the component has already (a second object for it would only pin a
// handle nothing frees); false when it made no script.
template <class Archive>
bool PersistScript(Archive& archive, MonoComponent& component, ScriptRecord& script) {
    if (!archive.Direct("SN", script.className))
        return false;
    if constexpr (!Archive::Writing) {
        if (component.scripts.contains(script.className))
            return false;
        script.instance = CreateScriptObject(script.className);
    }
    PersistScriptFields(archive, component, script);
    if constexpr (!Archive::Writing)
        component.scripts.emplace(script.className, script.instance);
    return true;
}

}  // namespace

template <class Archive>
void MonoComponent::Persist(Archive& archive) {
    // Written from the scripts; read, the classes added, in file order.
    std::vector<ScriptRecord> added;
    if constexpr (Archive::Writing) {
        for (const auto& [className, instance] : scripts)
            added.push_back({className, instance});
    }
    const bool listed = archive.Array("Scripts", added, [&](auto& element, std::size_t, ScriptRecord& script) {
        return PersistScript(element, *this, script);
    });
    if (!listed)
        return;  // without scripts there are no flags to read
    // The enabled flags, one single-member object per class. Without "ScriptActive" every
    // script read is enabled; with it, a class it does not name is not, and a class takes the
    // first element that names it (true exactly for JSON true), whatever the others.
    std::vector<ScriptFlag> flags;
    if constexpr (Archive::Writing) {
        for (const auto& [className, flag] : enabled)
            flags.push_back({className, flag});
    }
    const bool flagged = archive.Array(
        "ScriptActive", flags,
        [&](auto& element, std::size_t, ScriptFlag& flag) {
            if constexpr (Archive::Writing) {
                element.Direct(flag.className.c_str(), flag.enabled);
            } else {
                for (const ScriptRecord& script : added) {
                    if (const rapidjson::Value* stored = element.Member(script.className.c_str())) {
                        enabled.emplace(script.className, stored->IsTrue());
                        activeChanged.emplace(script.className, false);
                    }
                }
            }
            return false;
        },
        Walk::Every);
    if (!flagged) {
        for (const ScriptRecord& script : added) {
            enabled.emplace(script.className, true);
            activeChanged.emplace(script.className, false);
        }
    }
}

void MonoComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void MonoComponent::Deserialize(const rapidjson::Value& value) {
    // Script objects are made only while a file is read.
    if (!Serializer::Instance().IsReading())
        return;
    initialized = false;
    started = false;
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
