// Component 8: the 3D audio listener; the audio system keeps the position and velocity of the
// active one. Depends on serialization/SerializarInterface.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct AudioListenerComponent : Serialization::SerializarInterface {
    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    bool isActiveListener = false;
    float maxAudibleRadius = 500.0f;
    float minAudibleRadius = 0.0f;
    Math::Vec3 lastPosition = Math::Vec3(0.0f);  // world position at the previous audio update
    Math::Vec3 velocity = Math::Vec3(0.0f);      // position now minus lastPosition

private:
    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/detail/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::AudioListenerComponent)
