// Component 19: a trail behind a moving entity: the recorded world matrices, oldest first, and
// the width and colour ramp from tail to head. Depends on serialization/SerializarInterface.h.
#pragma once

#include <deque>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct TrailRendererComponent : Serialization::SerializarInterface {
    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    float maxLength = 5.0f;    // the oldest point is dropped beyond this length
    float length = 0.0f;       // sum of the distances between consecutive points
    float minDistance = 0.1f;  // movement that records a new point
    float minWidth = 1.0f;     // at the tail
    float maxWidth = 1.0f;     // at the head
    Color minColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color maxColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::deque<Math::Mat4> points;

private:
    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::TrailRendererComponent)
