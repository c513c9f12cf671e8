// Trail renderer component: the scene record (the trail itself is not saved).
#include "components/TrailRendererComponent.h"

#include "reflection/TypedSerialization.h"

namespace BK::Component {

void TrailRendererComponent::Serialize() {
    Serialization::Serialize("Max Length", &maxLength);
    Serialization::Serialize("Min Distance", &minDistance);
    Serialization::Serialize("Min Width", &minWidth);
    Serialization::Serialize("Max Width", &maxWidth);
    Serialization::Serialize("Min Color", &minColor);
    Serialization::Serialize("Max Color", &maxColor);
}

void TrailRendererComponent::Deserialize(const rapidjson::Value& value) {
    Serialization::Deserialize(value, "Max Length", &maxLength);
    Serialization::Deserialize(value, "Min Distance", &minDistance);
    Serialization::Deserialize(value, "Min Width", &minWidth);
    Serialization::Deserialize(value, "Max Width", &maxWidth);
    Serialization::Deserialize(value, "Min Color", &minColor);
    Serialization::Deserialize(value, "Max Color", &maxColor);
}

}  // namespace BK::Component
