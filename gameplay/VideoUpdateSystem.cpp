// Video playback clock, decoding and looping.
#include "gameplay/VideoUpdateSystem.h"

#include "components/VideoRendererComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "video/VideoResourceManager.h"

namespace BK::System {

using Component::VideoRendererComponent;

// Stop clears paused as well, leaving stopped as the only thing holding playback. Unpause does not
// touch stopped, so only a play event starts videos after a stop.
void VideoUpdateSystem::Init() {
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) {
        paused = false;
        stopped = false;
        return false;
    });
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) {
        paused = true;
        return false;
    });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) {
        paused = false;
        stopped = true;
        return false;
    });
    EventBus::Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) {
        paused = false;
        return false;
    });
}

void VideoUpdateSystem::Exit() {
    EventBus::Unsubscribe(this);
}

void VideoUpdateSystem::Update(float deltaTime) {
    if (stopped || paused)
        return;
    Manager::VideoResourceManager* videos = Manager::VideoResourceManager::Current();
    if (!videos)
        return;
    for (Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        auto& video = mWorld->GetComponent<VideoRendererComponent>(entity);
        if (!video.opened || !video.play)
            continue;
        Video::VideoStream& stream = video.stream;
        // The clock lives in the component's stream and keeps its value through a pause, because
        // Update returns before reaching this line.
        stream.elapsed += deltaTime;
        // A frame is shown once its presentation time has passed; a late step catches up.
        while (!stream.endOfFile && static_cast<double>(stream.elapsed) > stream.currentTime) {
            // Nothing else in the loop moves currentTime, so the loop relies on this call to
            // advance it, report the end of the file or return false.
            const bool decoded = videos->UpdateTexture(stream, video.frameTexture);
            // Tested before the decode result, so that the end of the file is recorded whatever
            // the call returned. A plain failure just leaves the loop and is tried again next step
            // with the clock kept.
            if (stream.endOfFile) {
                video.ended = true;
                break;
            }
            if (!decoded)
                break;
        }
        if (stream.endOfFile) {
            // The clock is reset only if the seek succeeds. Otherwise endOfFile stays set, the
            // decode loop is skipped, and a looping video tries the seek again next step.
            if (av_seek_frame(stream.formatContext, stream.streamIndex, 0, AVSEEK_FLAG_BACKWARD) >= 0) {
                stream.elapsed = 0.0f;
                stream.endOfFile = false;
                stream.currentTime = 0.0;
                // After a seek the decoder still holds data from the old position, which would
                // otherwise come out ahead of the first new frames.
                avcodec_flush_buffers(stream.codecContext);
            }
            // Runs whether or not the seek worked. A video that does not loop stops here already
            // rewound, so setting play again starts it from the beginning.
            video.play = video.loop;
        }
    }
}

}  // namespace BK::System
