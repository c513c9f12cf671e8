// Trail renderer component.
#include "components/TrailRendererComponent.h"

namespace BK::Component {

void TrailRendererComponent::Serialize() {
    // Written by the component persistence.
}

void TrailRendererComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
