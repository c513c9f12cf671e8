// Video frames drawn over the scene image.
#include "rendering/VideoRendererSystem.h"

#include <epoxy/gl.h>

#include <string>

#include "assets/AssetManager.h"
#include "components/VideoRendererComponent.h"
#include "ecs/World.h"
#include "rendering/FBOManager.h"
#include "rendering/Uniforms.h"
#include "rendering/detail/ScreenQuad.h"

namespace BK::System {

using Component::VideoRendererComponent;
using namespace Rendering;

namespace {

// Covers the scene image with the current frame of each active video, using a quad that spans the
// whole of clip space. Update fetches the program from the asset manager for each entity, while
// the quad is created once, when the first frame texture appears, and lives until the destructor.
// Every video fills the same area, so the last one drawn is the one seen.
const std::string VertexPath = "Resources\\Shaders\\screen.vert";
const std::string FragmentPath = "Resources\\Shaders\\screen.frag";

// (x, y, u, v), v = 0 at the top edge: frames are stored top row first.
constexpr Rendering::Detail::QuadVertices FrameQuad = {
    {-1, 1, 0, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0},
};

}  // namespace

VideoRendererSystem::~VideoRendererSystem() {
    if (quadVbo != 0)
        glDeleteBuffers(1, &quadVbo);
    if (quadVao != 0)
        glDeleteVertexArrays(1, &quadVao);
}

void VideoRendererSystem::Update(float) {
    Manager::FBOManager* fbo = Manager::FBOManager::Current();
    Manager::AssetManager* assets = Manager::AssetManager::Current();
    if (!fbo || !assets)
        return;
    // With blending off a frame replaces the scene's pixels whatever its alpha. Depth writes are
    // off so that the quad leaves the scene's depth values alone.
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        assets->LoadShaderProgram(VertexPath, FragmentPath, "");
        const Asset::ShaderProgram* program = assets->GetShaderProgram(VertexPath + FragmentPath);
        Framebuffer<1>* scene = fbo->GetFramebuffer(0);
        scene->Bind();
        UseProgram(program);
        SetInt(program, "uScreenTexture", 0);
        const auto& video = mWorld->GetComponent<VideoRendererComponent>(entity);
        // A video without a frame texture draws nothing, and the scene stays visible.
        if (video.frameTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, video.frameTexture->id);
            if (quadVao == 0)
                Rendering::Detail::CreateQuad(FrameQuad, quadVao, quadVbo);
            Rendering::Detail::DrawQuad(quadVao);
        }
        scene->Unbind();
    }
    // Blending is left on for the renderers that follow, whatever it was before.
    glEnable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace BK::System
