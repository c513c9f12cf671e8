// UI image drawing and sprite-sheet animation.
#include "rendering/UIRenderSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "assets/AssetManager.h"
#include "components/CameraComponent.h"
#include "components/UIImageComponent.h"
#include "components/UITransformComponent.h"
#include "ecs/World.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"
#include "rendering/Uniforms.h"
#include "rendering/detail/SheetAnimation.h"

namespace BK::System {

using Component::UIImageComponent;
using Component::UITransformComponent;
using namespace Rendering;

namespace {
// Sorts the UI images by layer and draws them one after another with one shared mesh and one
// shader program. Init fetches both from the asset manager; if there is no manager, quadMesh stays
// null and Update returns at once. Update sets the GL state and the uniforms common to the pass,
// then for each active entity steps the animation, works out the sheet cell and draws. Culling and
// depth writes are switched back on at the end, while blending is left on.
const std::string VertexPath = "Resources\\Shaders\\sprite.vert";
const std::string FragmentPath = "Resources\\Shaders\\sprite.frag";
}  // namespace

void UIRenderSystem::Init() {
    Manager::AssetManager* assets = Manager::AssetManager::Current();
    if (!assets)
        return;
    quadMesh = assets->GetQuadMesh(1, 1);
    assets->LoadShaderProgram(VertexPath, FragmentPath, "");
    program = assets->GetShaderProgram(VertexPath + FragmentPath);
}

void UIRenderSystem::Update(float deltaTime) {
    Manager::FBOManager* fbo = Manager::FBOManager::Current();
    if (!fbo || !quadMesh)
        return;
    // Without a camera system or an active camera the projection stays all zeros; the loop still
    // runs, so the animations go on.
    Math::Mat4 projection(0.0f);
    if (auto cameras = mWorld->GetSystem<CameraSystem>())
        if (auto [camera, found] = mWorld->TryGetComponent<Component::CameraComponent>(cameras->activeCamera); found)
            projection = camera->orthoProjection;

    // The sort works on a copy and leaves mEntities as it is. It is not stable: images of equal
    // layer have no fixed order among themselves.
    std::vector<Entity> order(mEntities.begin(), mEntities.end());
    std::sort(order.begin(), order.end(), [this](Entity a, Entity b) {
        return mWorld->GetComponent<UITransformComponent>(a).layer <
               mWorld->GetComponent<UITransformComponent>(b).layer;
    });

    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    UseProgram(program);
    SetMat4(program, "uProjection", projection);
    SetInt(program, "uSprite", 0);
    const GLint model = UniformLocation(program, "uModel");
    const GLint imageSize = UniformLocation(program, "uImageSize");
    const GLint cell = UniformLocation(program, "uUV");
    const GLint xFrames = UniformLocation(program, "uXFrames");
    const GLint yFrames = UniformLocation(program, "uYFrames");
    const GLint tint = UniformLocation(program, "uTint");

    Framebuffer<1>* scene = fbo->GetFramebuffer(0);
    scene->Bind();
    glActiveTexture(GL_TEXTURE0);
    for (Entity entity : order) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        auto& image = mWorld->GetComponent<UIImageComponent>(entity);
        const auto& transform = mWorld->GetComponent<UITransformComponent>(entity);

        // Runs before currentFrame is read, so the cell drawn already includes this frame's step.
        // Inactive entities were skipped above, so their animation stands still.
        Rendering::AdvanceSheet(image, deltaTime);
        // A sheet of no columns (or rows) has no cells: it is drawn as one.
        const int columns = std::max(image.xFrames, 1);
        const int rows = std::max(image.yFrames, 1);
        const int frame = std::max(image.currentFrame, 0);

        SetMat4(model, transform.modelMatrix);
        // An image without a sprite is still drawn, with size 0 by 0 and texture 0 bound.
        const float width = image.sprite ? static_cast<float>(image.sprite->width) : 0.0f;
        const float height = image.sprite ? static_cast<float>(image.sprite->height) : 0.0f;
        glUniform2f(imageSize, width, height);
        // Cells are counted along a row first: with 4 columns, frame 6 is column 6 % 4 = 2 of row
        // 6 / 4 = 1.
        glUniform2f(cell, static_cast<float>(frame % columns), static_cast<float>(frame / columns));
        glUniform1f(xFrames, static_cast<float>(columns));
        glUniform1f(yFrames, static_cast<float>(rows));
        SetColor(tint, image.tintColor);
        glBindTexture(GL_TEXTURE_2D, image.sprite ? image.sprite->id : 0);
        quadMesh->Draw();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    scene->Unbind();
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

}  // namespace BK::System
