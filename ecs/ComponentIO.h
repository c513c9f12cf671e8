// How component arrays reach the reflection registry when a component is written to or read
// from a scene or prefab file. The components layer installs the two functions; until then
// nothing is written and a read leaves the component at its defaults.
#pragma once

#include <rapidjson/fwd.h>

#include <string>

namespace BKCS {

struct ComponentIO {
    // Writes the component under `normalisedName` into the serializer's current JSON object.
    void (*serialize)(const std::string& normalisedName, const void* component) = nullptr;
    // Reads the component's JSON value (its member of an entity element) into the component.
    void (*deserialize)(const std::string& normalisedName, const rapidjson::Value& value, void* component) = nullptr;
};

ComponentIO& GetComponentIO();

// The text after the last ':' in lower case: "BK::Component::TransformComponent" -> "transformcomponent".
std::string NormaliseTypeName(const std::string& name);

}  // namespace BKCS
