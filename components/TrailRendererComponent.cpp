// Trail renderer component: the scene record (the trail itself is not saved).
#include "components/TrailRendererComponent.h"

#include "components/Archive.h"

namespace BK::Component {

template <class Archive>
void TrailRendererComponent::Persist(Archive& archive) {
    archive.Value("Max Length", maxLength);
    archive.Value("Min Distance", minDistance);
    archive.Value("Min Width", minWidth);
    archive.Value("Max Width", maxWidth);
    archive.Value("Min Color", minColor);
    archive.Value("Max Color", maxColor);
}

void TrailRendererComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void TrailRendererComponent::Deserialize(const rapidjson::Value& value) {
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
