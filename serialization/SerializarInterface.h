// Interface of objects that persist themselves: components with their own JSON form, scene
// sections and board files. Depends on RapidJSON.
#pragma once

#include <rapidjson/document.h>

namespace Serialization {

class SerializarInterface {
public:
    // Writes the object's members into the serializer's current JSON object.
    virtual void Serialize() = 0;
    // Reads the members back from a JSON value.
    virtual void Deserialize(const rapidjson::Value& value) = 0;
    virtual ~SerializarInterface() = default;
};

}  // namespace Serialization
