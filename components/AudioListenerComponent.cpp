// Audio listener component.
#include "components/AudioListenerComponent.h"

namespace BK::Component {

void AudioListenerComponent::Serialize() {
    // Written by the component persistence.
}

void AudioListenerComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
