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

// Calls visit(T*) for the value type whose display name is `type`; false for any other name.
template <class F>
bool WithValueType(const std::string& type, F&& visit) {
#define BK_VALUE_TYPE(T, NAME)           \
    if (type == NAME) {                  \
        visit(static_cast<T*>(nullptr)); \
        return true;                     \
    }
    BK_VALUE_TYPE(bool, "bool")
    BK_VALUE_TYPE(char, "char")
    BK_VALUE_TYPE(short, "short")
    BK_VALUE_TYPE(int, "int")
    BK_VALUE_TYPE(long, "long")
    BK_VALUE_TYPE(unsigned char, "unsigned char")
    BK_VALUE_TYPE(unsigned short, "unsigned short")
    BK_VALUE_TYPE(unsigned int, "unsigned int")
    BK_VALUE_TYPE(unsigned long, "unsigned long")
    BK_VALUE_TYPE(long long, "long long")
    BK_VALUE_TYPE(unsigned long long, "unsigned long long")
    BK_VALUE_TYPE(float, "float")
    BK_VALUE_TYPE(double, "double")
    BK_VALUE_TYPE(long double, "long double")
    BK_VALUE_TYPE(std::string, "std::string")
    BK_VALUE_TYPE(Math::Vec2, "Vec2")
    BK_VALUE_TYPE(Math::Vec3, "Vec3")
    BK_VALUE_TYPE(Math::Vec4, "Vec4")
    BK_VALUE_TYPE(Math::Mat2, "Mat2")
    BK_VALUE_TYPE(Math::Mat3, "Mat3")
    BK_VALUE_TYPE(Math::Mat4, "Mat4")
    BK_VALUE_TYPE(Math::Quat, "Quat")
#undef BK_VALUE_TYPE
    return false;
}

}  // namespace BK::VisualScripting
