// Component 8: the 3D audio listener; the audio system keeps the position and velocity of the
// active one. Depends on serialization/SerializarInterface.h and reflection/Reflection.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"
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
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::AudioListenerComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::AudioListenerComponent> {
    static void Register() {
        using BK::Component::AudioListenerComponent;
        BK_MEMBER(AudioListenerComponent, isActiveListener, "isActiveListener", bool);
        BK_MEMBER(AudioListenerComponent, maxAudibleRadius, "maxAudibleRadius", float);
        BK_MEMBER(AudioListenerComponent, minAudibleRadius, "minAudibleRadius", float);
    }
};
