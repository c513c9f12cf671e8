// The calls an audio emitter makes into the audio layer when it is released or written to a
// scene, installed by the audio system when it starts and cleared when it stops. A hook left
// null means there is no audio layer to call: nothing can be playing, so nothing is stopped.
// Depends on components/hooks/AudioTypes.h.
#pragma once

#include "components/hooks/AudioTypes.h"

namespace BK::Audio {

struct AudioHooks {
    // Stops every channel of the group (the group itself stays).
    void (*stopChannelGroup)(FMOD::ChannelGroup* group) = nullptr;
    // AudioClip::Stop: a stream stops its channel, a sample every channel that plays it.
    void (*stopClip)(Asset::AudioClip* clip) = nullptr;
    // The clip's settings as an emitter's scene record holds them: load kind (0 sample,
    // 1 compressed sample, 2 stream), FMOD mode bits and setting type (0 sound effect, 1 music,
    // 2 dialogue). Without the hook the record holds 0 for each.
    void (*clipSettings)(const Asset::AudioClip* clip, int* loadType, int* modeTags, int* settingType) = nullptr;
    // The profile's name up to its first NUL. Without the hook the record names no profile.
    const char* (*profileName)(const Audio::DSPProfile* profile) = nullptr;
};

AudioHooks& GetAudioHooks();

}  // namespace BK::Audio
