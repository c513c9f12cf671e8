// Requests to the audio system: play a clip on an emitter, load a clip into an emitter.
// Depends on core/Event.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/Event.h"

namespace BK::Component {
struct AudioEmitterComponent;
}

// loadType: 0 sample, 1 compressed sample, 2 stream; settingType: the clip's AudioSettingType;
// modeTags: FMOD mode flags for the clip.
struct PlaySoundEvent : Event {
    BK_EVENT_NAME(PlaySoundEvent)
    BK::Component::AudioEmitterComponent* emitter = nullptr;
    int32_t loadType = 0;
    int32_t settingType = 0;
    int32_t modeTags = 0x100000;
    std::string clipPath;
};

// clipName: the clip's path; profileName: the DSP profile to apply (empty for none).
struct LoadEmitterClip : Event {
    BK_EVENT_NAME(LoadEmitterClip)
    BK::Component::AudioEmitterComponent* emitter = nullptr;
    std::string clipName;
    std::string profileName;
    int32_t loadType = 0;
    int32_t settingType = 0;
    int32_t modeTags = 0x100000;
};
