// The playing step of the audio nodes, shared with the game nodes that play their own sounds.
// Depends on the audio emitter component.
#pragma once

#include <cstdint>
#include <string>

namespace BK::Component {
struct AudioEmitterComponent;
}

namespace BK::VisualScripting::Nodes {

// Asks the running audio system to play the resource file named `fileName` on the emitter, with
// the load kind (0 sample, 1 compressed sample, 2 stream) and mode bits used when the clip is
// first loaded, in clip category 0. Nothing is asked for a name the resource tree lacks; without
// a running audio system `node` reports it. True when the request was published.
bool PlayClipFile(Component::AudioEmitterComponent& emitter, const std::string& fileName, int32_t loadKind,
                  uint32_t mode, const char* node);
// The request alone, whether or not an audio system runs to hear it.
bool PublishClipFile(Component::AudioEmitterComponent& emitter, const std::string& fileName, int32_t loadKind,
                     uint32_t mode);

}  // namespace BK::VisualScripting::Nodes
