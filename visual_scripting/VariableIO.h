// A board variable's value in board files and scene records: "var" by the variable's display type
// name. Numbers as JSON numbers (long, unsigned long and long double too, at their fixed widths),
// strings as strings, vectors, matrices and quaternions as one integer per byte of the value.
// Reading checks the JSON kind and the byte count and leaves the cell alone when they do not fit.
// Depends on visual_scripting/TypeObject.h, RapidJSON and the serializer.
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "visual_scripting/TypeObject.h"

namespace BK::VisualScripting {

// The display name of the cell's type ("int", "Vec3" ...).
std::string TypeNameOf(const TypeObject& cell);
// Writes the value under `key` into the serializer's open object.
void WriteVariableValue(const std::string& key, const TypeObject& cell);
// Reads `var` into the cell when `type` names the cell's own type and the JSON value fits.
bool ReadVariableValue(TypeObject& cell, const std::string& type, const rapidjson::Value& var);

}  // namespace BK::VisualScripting
