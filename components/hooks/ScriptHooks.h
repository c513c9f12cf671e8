// The calls a script component makes into the C# runtime, installed by the script host when
// the runtime starts and cleared when it shuts down. A hook left null means there is no
// runtime to call: nothing is invoked, no handle needs freeing, and a new script object is an
// instance without object.
// Depends on components/hooks/ScriptInstance.h and RapidJSON.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "components/hooks/ScriptInstance.h"

namespace BK::Scripting {

struct ScriptHooks {
    // A new object of the script class `className`, its default constructor run.
    ScriptInstance (*createScriptObject)(const std::string& className) = nullptr;
    // Invokes the method `method` (no arguments) of the class `className` on the object.
    void (*invokeMethod)(const std::string& className, const ScriptInstance& instance, const char* method) = nullptr;
    // Invokes "RemoveEntityScript" of the behaviour base class on the object with the entity.
    void (*removeEntityScript)(const ScriptInstance& instance, unsigned long long entity) = nullptr;
    // Copies the script variables (the fields a script may access) of one object of the class
    // `className` into another object of the same class.
    void (*copyScriptFields)(const std::string& className, const ScriptInstance& from,
                             const ScriptInstance& to) = nullptr;
    // Frees a pinned GC handle.
    void (*freeHandle)(uint32_t gcHandle) = nullptr;
    // Writes the script variables of the object into the serializer's open "ScriptVar" array:
    // one element per variable ("varName", "varType", "varData" or the indexed "varData [i]"
    // members and "varArrLen"), each followed by Serializer::NextArrayElement.
    void (*writeScriptFields)(const std::string& className, const ScriptInstance& instance) = nullptr;
    // Sets the object's variables from the elements of a "ScriptVar" array read from a file.
    void (*readScriptFields)(const std::string& className, const ScriptInstance& instance,
                             const rapidjson::Value& entries) = nullptr;
};

ScriptHooks& GetScriptHooks();

}  // namespace BK::Scripting
