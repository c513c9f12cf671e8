// The script variables of a C# object: the fields its class itself declares that the scripting
// API may access (public or internal, not static), of the saved kinds: Int32, Boolean, Char,
// Double, Single, UInt32, String, the BK vector structs, and one-dimensional arrays of the seven
// scalar kinds. They are copied into a new object of the same class and saved with the scene in
// the "ScriptVar" entries. Depends on Mono's embedding API, components/hooks/ScriptInstance.h and
// the serializer.
#pragma once

#include <rapidjson/document.h>

#include "components/hooks/ScriptInstance.h"

namespace BK::Scripting {

// Copies every script variable of `from` into the field of the same name of `to` (same class).
// Arrays are new arrays with the same elements; strings are shared (they are immutable).
void CopyScriptFields(const ScriptInstance& from, const ScriptInstance& to);
// Writes one "ScriptVar" element per variable into the serializer's open array.
void WriteScriptFields(const ScriptInstance& instance);
// Applies the entries read from a "ScriptVar" array. An entry is applied only when the class
// still declares a field of that name whose type is the saved "varType"; others are ignored.
void ReadScriptFields(const ScriptInstance& instance, const rapidjson::Value& entries);

}  // namespace BK::Scripting
