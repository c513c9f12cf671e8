// Video frames drawn over the scene image.
#include "rendering/VideoRendererSystem.h"

#include <epoxy/gl.h>

#include <string>

#include "assets/AssetManager.h"
#include "components/VideoRendererComponent.h"
#include "ecs/World.h"
#include "rendering/FBOManager.h"
#include "rendering/Uniforms.h"

namespace BK::System {

using Component::VideoRendererComponent;
using namespace Rendering;

namespace {

const std::string VertexPath = "Resources\\Shaders\\screen.vert";
const std::string FragmentPath = "Resources\\Shaders\\screen.frag";

// (x, y, u, v), v = 0 at the top edge: frames are stored top row first.
constexpr float QuadVertices[6][4] = {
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
        if (video.frameTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, video.frameTexture->id);
            if (quadVao == 0) {
                glGenVertexArrays(1, &quadVao);
                glGenBuffers(1, &quadVbo);
                glBindVertexArray(quadVao);
                glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
                glBufferData(GL_ARRAY_BUFFER, sizeof(QuadVertices), QuadVertices, GL_STATIC_DRAW);
                glEnableVertexAttribArray(0);
                glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
                glEnableVertexAttribArray(1);
                glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                                      reinterpret_cast<const void*>(2 * sizeof(float)));
                glBindBuffer(GL_ARRAY_BUFFER, 0);
            }
            glBindVertexArray(quadVao);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            glBindVertexArray(0);
        }
        scene->Unbind();
    }
    glEnable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace BK::System
