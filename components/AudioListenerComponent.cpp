// Audio listener component: the scene record, read key by key.
#include "components/AudioListenerComponent.h"

#include "components/detail/Persistence.h"

namespace BK::Component {

void AudioListenerComponent::Serialize() {
    Serializer& serializer = Serializer::Instance();
    serializer.WriteBool("isActiveListener", &isActiveListener);
    serializer.WriteFloat("maxAudibleRadius", &maxAudibleRadius);
    serializer.WriteFloat("minAudibleRadius", &minAudibleRadius);
}

void AudioListenerComponent::Deserialize(const rapidjson::Value& value) {
    // Read directly: an absent key gives false or 0, not the default.
    Serializer& serializer = Serializer::Instance();
    if (!serializer.IsReading())
        return;
    maxAudibleRadius = 0.0f;
    minAudibleRadius = 0.0f;
    serializer.ReadBool(Detail::MemberOrNull(value, "isActiveListener"), &isActiveListener);
    serializer.ReadFloat(Detail::MemberOrNull(value, "maxAudibleRadius"), &maxAudibleRadius);
    serializer.ReadFloat(Detail::MemberOrNull(value, "minAudibleRadius"), &minAudibleRadius);
}

}  // namespace BK::Component
