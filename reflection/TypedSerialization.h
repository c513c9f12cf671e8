// Typed front ends of the registry: save and load one named value of type T through T's
// descriptor, found by T's registry name (BK::TypeName<T>()) as the registry holds it at the
// call (Reflection::ClassOf). Without a descriptor nothing is written and nothing is read.
// Depends on reflection/Reflection.h.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

#include "reflection/Reflection.h"

namespace Serialization {

// Writes the value as the member `name` of the serializer's open object.
template <class T>
void Serialize(std::string_view name, const T* value) {
    if (Reflection::Base_Class* descriptor = Reflection::ClassOf<T>())
        descriptor->Serialize(name, value);
}

// Reads object[name] into the target; false, with the target untouched, when T has no
// descriptor, `object` is no JSON object or it has no member `name`.
template <class T>
bool Deserialize(const rapidjson::Value& object, const char* name, T* target) {
    Reflection::Base_Class* descriptor = Reflection::ClassOf<T>();
    if (!descriptor || !object.IsObject())
        return false;
    const rapidjson::Value* found = Serialization::FindMember(object, name);
    if (!found)
        return false;
    descriptor->Deserialize(*found, target);
    return true;
}

template <class T>
bool Deserialize(const rapidjson::Value& object, const std::string& name, T* target) {
    return Deserialize(object, name.c_str(), target);
}

// Reads the value itself into the target.
template <class T>
void DeserializeValue(const rapidjson::Value& value, T* target) {
    if (Reflection::Base_Class* descriptor = Reflection::ClassOf<T>())
        descriptor->Deserialize(value, target);
}

}  // namespace Serialization
