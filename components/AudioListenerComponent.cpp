// Audio listener component: the scene record, read key by key.
#include "components/AudioListenerComponent.h"

#include "components/Archive.h"

namespace BK::Component {

template <class Archive>
void AudioListenerComponent::Persist(Archive& archive) {
    // Read key by key: an absent key gives false or 0, not the default.
    archive.Direct("isActiveListener", isActiveListener);
    archive.Direct("maxAudibleRadius", maxAudibleRadius);
    archive.Direct("minAudibleRadius", minAudibleRadius);
}

void AudioListenerComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void AudioListenerComponent::Deserialize(const rapidjson::Value& value) {
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
