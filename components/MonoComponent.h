// Component 15: an entity's C# scripts: one live object per script class, by class name, with
// the classes' enabled flags. The component owns its objects' GC handles. A copy gets new
// objects with the source's script variables; a move hands the objects over; Release runs the
// scripts' "OnDestroy" and "RemoveEntityScript" and frees every handle; the destructor frees
// the handles without calling scripts. The calls into the runtime go through ScriptHooks.
// The scene record lists the scripts ("Scripts": "SN" and its "ScriptVar" entries) and their
// enabled flags ("ScriptActive"); without a runtime the entries read are kept and written back.
// Depends on components/hooks/ScriptHooks.h, ecs/BaseComponent.h and serialization/SerializarInterface.h.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "components/hooks/ScriptInstance.h"
#include "core/TypeName.h"
#include "ecs/BaseComponent.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct MonoComponent : Serialization::SerializarInterface, BKCS::BaseComponent {
    // A destroyed entity's scripts end ("OnDestroy") before its other components are released,
    // so they still read its name, placement and the rest.
    static constexpr bool ReleasedFirst = true;

    MonoComponent() = default;
    // New objects for the source's classes and its enabled flags; no script variables of the
    // objects (the kept, not yet taken ones are copied).
    MonoComponent(const MonoComponent& other);
    MonoComponent& operator=(const MonoComponent& other);
    MonoComponent(MonoComponent&& other) noexcept;
    MonoComponent& operator=(MonoComponent&& other) noexcept;
    ~MonoComponent() override;

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;
    // Has the script host start the scripts at its next update.
    void OnInsert() override;
    void Release() override;
    // Drops one script: its handle freed, its entries (enabled, changed, kept fields) erased. The
    // script's own "OnDestroy" is not called.
    void RemoveScript(const std::string& className);

    std::map<std::string, Scripting::ScriptInstance> scripts;  // by class name
    // By class name; a class without an entry counts as disabled.
    std::map<std::string, bool> enabled;
    // By class name: a script changed the class's enabled flag.
    std::map<std::string, bool> activeChanged;
    // By class name: the "ScriptVar" entries read for a script that had no live object to take
    // them (no script runtime), kept as read so that the next save writes them back. Shared
    // between copies; never changed once read.
    std::map<std::string, std::shared_ptr<const rapidjson::Document>> savedFields;
    bool initialized = false;
    bool started = false;  // the scripts' "Start" has run

private:
    void FreeHandles();

    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::MonoComponent)
