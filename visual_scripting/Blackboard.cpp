// Board records.
#include "visual_scripting/Blackboard.h"

namespace BK {

Blackboard::~Blackboard() {
    // Nodes point at each other through flow targets; clearing the maps in one place keeps
    // destruction order independent of the map layout (nothing runs while a board dies).
    functionNodes.clear();
    eventNodes.clear();
    variableNodes.clear();
}

}  // namespace BK

#include "serialization/Serializer.h"

namespace BK {

void Blackboard::Serialize() {
    Serializer& serializer = Serializer::Instance();
    serializer.WriteString("name", &name);
    serializer.WriteString("path", &path);
}

void Blackboard::Deserialize(const rapidjson::Value& value) {
    if (!value.IsObject())
        return;
    if (const auto found = value.FindMember("name"); found != value.MemberEnd() && found->value.IsString())
        name = found->value.GetString();
    if (const auto found = value.FindMember("path"); found != value.MemberEnd() && found->value.IsString())
        path = found->value.GetString();
}

}  // namespace BK
