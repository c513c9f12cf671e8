// The process-wide audio layer hooks.
#include "components/hooks/AudioHooks.h"

namespace BK::Audio {

AudioHooks& GetAudioHooks() {
    static AudioHooks hooks;
    return hooks;
}

}  // namespace BK::Audio
