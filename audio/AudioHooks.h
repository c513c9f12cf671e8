// The calls an audio emitter makes into the audio layer when it is released, installed by the
// audio system when it starts and cleared when it stops. A hook left null means there is no
// audio layer to call: nothing can be playing, so nothing is stopped.
// Depends on audio/AudioTypes.h.
#pragma once

#include "audio/AudioTypes.h"

namespace BK::Audio {

struct AudioHooks {
    // Stops every channel of the group (the group itself stays).
    void (*stopChannelGroup)(FMOD::ChannelGroup* group) = nullptr;
    // AudioClip::Stop: a stream stops its channel, a sample every channel that plays it.
    void (*stopClip)(Asset::AudioClip* clip) = nullptr;
};

AudioHooks& GetAudioHooks();

}  // namespace BK::Audio
