// Audio objects that an audio emitter refers to but does not own. The audio layer defines
// them; here they are only named. No dependencies.
#pragma once

namespace FMOD {
class Channel;       // one playing instance of a sound
class ChannelGroup;  // an emitter's group of channels
}  // namespace FMOD

namespace BK::Asset {
class AudioClip;  // a loaded sound, owned by the audio system
}

namespace BK::Audio {
struct DSPProfile;  // a named chain of effects, owned by the audio system
}
