// Videos on screen: each active video's current frame texture drawn opaque over the whole scene
// framebuffer (FBOManager framebuffer 0), after the 3D scene and before the UI; the higher entity
// id ends on top. The transform plays no part. Frame list, signature {TransformComponent,
// VideoRendererComponent}. Needs the GL context and the AssetManager (the screen program).
// Depends on ecs/World.h, the video component and the FBOManager.
#pragma once

#include <cstdint>

#include "core/TypeName.h"
#include "ecs/System.h"

namespace BK::System {

class VideoRendererSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;

    VideoRendererSystem() = default;
    // Deletes the quad (the engine releases its systems while the GL context exists).
    ~VideoRendererSystem() override;
    VideoRendererSystem(const VideoRendererSystem&) = delete;
    VideoRendererSystem& operator=(const VideoRendererSystem&) = delete;

    void Init() override {}
    // Draws; the step is not used.
    void Update(float deltaTime) override;
    void Exit() override {}

    // The full-screen quad shared by all videos: made by the first frame with a video to draw,
    // kept while the system lives.
    uint32_t quadVao = 0;
    uint32_t quadVbo = 0;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::VideoRendererSystem)
