// Script component: script objects made, copied, handed over and destroyed through the hooks;
// the scene record of the scripts, their variables and their enabled flags.
#include "components/MonoComponent.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/detail/Archive.h"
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

// One element of "Scripts": the class name, then the variables, which the runtime writes and
// reads for a live object; without one they are kept as read and written back. Reading skips
// an element without a class name and a class the component has already (a second object
// for it would only pin a handle nothing frees); false when it made no script.
template <class Archive, class Name, class Instance>
bool PersistScript(Archive& archive, MonoComponent& component, Name& className, Instance& instance) {
    if (!archive.Direct("SN", className))
        return false;
    if constexpr (!Archive::Writing) {
        if (component.scripts.contains(className))
            return false;
        instance = CreateScriptObject(className);
    }
    const auto& hooks = GetScriptHooks();
    archive.Array(
        "ScriptVar",
        [&](Detail::WriteArchive& out) {
            if (instance.object && hooks.writeScriptFields) {
                hooks.writeScriptFields(className, instance);
            } else if (const auto kept = component.savedFields.find(className);
                       kept != component.savedFields.end() && kept->second) {
                for (const rapidjson::Value& entry : kept->second->GetArray()) {
                    Detail::ReplayMembers(entry);
                    out.Next();
                }
            }
        },
        [&](const rapidjson::Value& entries) {
            if (instance.object && hooks.readScriptFields) {
                hooks.readScriptFields(className, instance, entries);
            } else if (!entries.Empty()) {
                auto kept = std::make_shared<rapidjson::Document>();
                kept->CopyFrom(entries, kept->GetAllocator());
                component.savedFields[className] = std::move(kept);
            }
        });
    if constexpr (!Archive::Writing)
        component.scripts.emplace(className, instance);
    return true;
}

}  // namespace

template <class Archive>
void MonoComponent::Persist(Archive& archive) {
    std::vector<std::string> added;  // the classes read, in file order
    const bool listed = archive.Array(
        "Scripts",
        [&](Detail::WriteArchive& out) {
            for (const auto& [className, instance] : scripts) {
                PersistScript(out, *this, className, instance);
                out.Next();
            }
        },
        [&](const rapidjson::Value& list) {
            for (const rapidjson::Value& element : list.GetArray()) {
                Detail::ReadArchive in(element);
                std::string className;
                ScriptInstance instance;
                if (PersistScript(in, *this, className, instance))
                    added.push_back(std::move(className));
                else if (!element.IsObject())
                    Serializer::Instance().NoteWrongKind(element, Serializer::Expected::Object,
                                                         Serializer::Outcome::Skipped);
            }
        });
    if (!listed)
        return;  // without scripts there are no flags to read
    // The enabled flags, one single-member object per class. Without "ScriptActive" every
    // script read is enabled; with it, a class it does not name is not.
    const bool flagged = archive.Array(
        "ScriptActive",
        [&](Detail::WriteArchive& out) {
            for (const auto& [className, flag] : enabled) {
                out.Direct(className.c_str(), flag);
                out.Next();
            }
        },
        [&](const rapidjson::Value& flags) {
            for (const std::string& className : added) {
                for (const rapidjson::Value& entry : flags.GetArray()) {
                    if (const rapidjson::Value* flag = Detail::FindMember(entry, className.c_str())) {
                        enabled.emplace(className, flag->IsTrue());
                        activeChanged.emplace(className, false);
                        break;
                    }
                }
            }
        });
    if (!flagged) {
        for (const std::string& className : added) {
            enabled.emplace(className, true);
            activeChanged.emplace(className, false);
        }
    }
}

void MonoComponent::Serialize() {
    Detail::WriteArchive archive;
    Persist(archive);
}

void MonoComponent::Deserialize(const rapidjson::Value& value) {
    // Script objects are made only while a file is read.
    if (!Serializer::Instance().IsReading())
        return;
    initialized = false;
    started = false;
    Detail::ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
