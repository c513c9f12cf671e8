// Advances every playing video by the fixed step: decodes as many frames as the playback clock
// has passed (uploading each into the component's frame texture) and, at the end of the file,
// seeks back to the start; a looping video goes on, any other stops. Videos advance only while
// the scene plays and is not paused. Gameplay list (last), signature {TransformComponent,
// VideoRendererComponent}. Depends on ecs/System.h, the video component and the video manager.
#pragma once

#include "core/TypeName.h"
#include "ecs/System.h"

namespace BK::System {

class VideoUpdateSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;

    // Subscribes play, pause, stop and unpause, with the system as owner.
    void Init() override;
    void Update(float deltaTime) override;
    void Exit() override;

    bool paused = false;
    bool stopped = true;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::VideoUpdateSystem)
