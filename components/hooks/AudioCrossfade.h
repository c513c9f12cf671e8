// A fade in progress between two channels of one emitter: the audio system ramps the from
// channel down and the to channel up over `duration` seconds. Depends on components/hooks/AudioTypes.h.
#pragma once

#include "components/hooks/AudioTypes.h"

namespace BK::Audio {

struct AudioCrossfade {
    FMOD::Channel* fromChannel = nullptr;
    FMOD::Channel* toChannel = nullptr;
    float targetVolume = 0.0f;  // final volume of the to channel
    float duration = 0.0f;      // seconds
    float fromVolume = 0.0f;    // current volumes
    float toVolume = 0.0f;
    float fromRate = 0.0f;  // volume per second, negative
    float toRate = 0.0f;    // volume per second
    float elapsed = 0.0f;   // seconds
};

}  // namespace BK::Audio
