// The particle emitter panel: the emitter's settings in eight folding sections, the emission
// direction as a green arrow, and the live preview of the selected emitter ("Play", "Stop",
// "Burst") while the scene is stopped. Depends on the inspector's panel frame, the debug renderer
// and the particle update system.
#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include <glm/geometric.hpp>

#include "assets/Texture.h"
#include "components/ParticleEmitterComponent.h"
#include "components/TransformComponent.h"
#include "ecs/World.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/Inspector.h"
#include "editor/windows/InspectorPanel.h"
#include "gameplay/ParticleUpdateSystem.h"
#include "rendering/DebugRendererSystem.h"

namespace BK::Editor {

namespace {

using Component::ParticleEmitterComponent;

// The four scale rows: only the first component of each vector while the scaling is uniform.
void ScaleRow(const char* label, Math::Vec3& scale, bool uniform) {
    // Uniform scaling edits x alone and leaves y and z at their stored values, which show again
    // when the box is cleared. Nothing is copied from x to the other two here.
    if (uniform)
        EditorWidgets::DragFloat(label, &scale.x, 0.01f, 0.0f, 0.0f);
    else
        EditorWidgets::DragFloat3(label, &scale.x, 0.01f, 0.0f, 0.0f);
}

// Writes straight into the component, so an edit holds from the same frame. A folded section skips
// its widgets, and also the range handling that goes with them.
void DrawSections(ParticleEmitterComponent& emitter) {
    if (PanelHeader("Basic")) {
        // Both labels edit the same field, spawnRate. Switching the burst mode changes only what
        // the number is called here, not its value.
        EditorWidgets::DragFloat(emitter.burstMode ? "Intervals" : "Spawn Rate", &emitter.spawnRate, 0.01f, 0.0f, 0.0f);
        // The pool has 500 slots: a larger count, or a negative one wrapped to 16 bits, is cut to it.
        int count = emitter.count;
        EditorWidgets::DragInt("Count", &count, 1.0f, 0);
        // Traced for two inputs: 700 is cut to 500, and -1 becomes 65535 in 16 bits and is then
        // cut to 500 as well. The int copy is there because the widget edits an int while the
        // field has 16 bits.
        emitter.count = std::min<uint16_t>(static_cast<uint16_t>(count), ParticleEmitterComponent::MaxParticles);
        EditorWidgets::Checkbox("BurstMode", &emitter.burstMode, EditorWidgets::EndRow);
        // Tested after the checkbox, so the burst rows appear or vanish in the frame of the click.
        // Their values are kept while they are hidden.
        if (emitter.burstMode) {
            int cycles = emitter.burstCycles;
            EditorWidgets::DragInt("Burst Cycles", &cycles, 1.0f, 0);
            emitter.burstCycles = static_cast<uint16_t>(cycles);
            // Only raises a flag in the component. No particles are created here, and nothing in
            // the panel lowers the flag again.
            if (EditorWidgets::Button("", "Burst", EditorWidgets::EndRow))
                emitter.readyToBurst = true;
            EditorWidgets::Checkbox("DestroyOnBurst", &emitter.destroyOnBurst, EditorWidgets::EndRow);
        }
    }
    if (PanelHeader("Color")) {
        // A colour edit works on four floats starting at the given address, so red must stay the
        // first of four adjacent floats in the colour type.
        EditorWidgets::ColorEdit4("Start Color Min", &emitter.startColorMin.red);
        EditorWidgets::ColorEdit4("Start Color Max", &emitter.startColorMax.red);
        EditorWidgets::ColorEdit4("End Color Min", &emitter.endColorMin.red);
        EditorWidgets::ColorEdit4("End Color Max", &emitter.endColorMax.red);
    }
    if (PanelHeader("Rotation")) {
        // The limits 0 and 0 follow Dear ImGui's convention for a drag without bounds. The two
        // ends of a range are separate fields and are stored as entered, without being compared.
        EditorWidgets::DragFloat("Start Rotation Min", &emitter.rotationMin, 1.0f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Start Rotation Max", &emitter.rotationMax, 1.0f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Angular Velocity Min", &emitter.angularVelocityMin, 1.0f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Angular Velocity Max", &emitter.angularVelocityMax, 1.0f, 0.0f, 0.0f);
    }
    if (PanelHeader("Scale")) {
        // Comes before the four rows because they read the flag: a click changes them from three
        // fields to one, or back, in the same frame.
        EditorWidgets::Checkbox("Uniform Scaling", &emitter.uniformScaling, EditorWidgets::EndRow);
        ScaleRow("Start Scale Min", emitter.startScaleMin, emitter.uniformScaling);
        ScaleRow("Start Scale Max", emitter.startScaleMax, emitter.uniformScaling);
        ScaleRow("End Scale Min", emitter.endScaleMin, emitter.uniformScaling);
        ScaleRow("End Scale Max", emitter.endScaleMax, emitter.uniformScaling);
    }
    if (PanelHeader("Speed")) {
        EditorWidgets::DragFloat("Start Speed Min", &emitter.startSpeedMin, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Start Speed Max", &emitter.startSpeedMax, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("End Speed Min", &emitter.endSpeedMin, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("End Speed Max", &emitter.endSpeedMax, 0.01f, 0.0f, 0.0f);
    }
    if (PanelHeader("Force Over Time")) {
        // The three fields are read and written from the address of x onwards, which relies on x,
        // y and z lying next to each other.
        EditorWidgets::DragFloat3("Force Over Time Min", &emitter.forceOverTimeMin.x, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat3("Force Over Time Max", &emitter.forceOverTimeMax.x, 0.01f, 0.0f, 0.0f);
    }
    if (PanelHeader("Life Time")) {
        EditorWidgets::DragFloat("Life Time Min", &emitter.lifetimeMin, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Life Time Max", &emitter.lifetimeMax, 0.01f, 0.0f, 0.0f);
    }
    if (PanelHeader("Emission Radius")) {
        EditorWidgets::DragFloat("Start Radius Min", &emitter.startRadiusMin, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Start Radius Max", &emitter.startRadiusMax, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("End Radius Min", &emitter.endRadiusMin, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("End Radius Max", &emitter.endRadiusMax, 0.01f, 0.0f, 0.0f);
    }
}

}  // namespace

template <>
void Inspector::DrawComponentPanel<Component::ParticleEmitterComponent>(BKCS::World& world) {
    // The arrow below is drawn outside the panel frame, so an entity with a transform but no
    // emitter has to be turned away here.
    if (!world.HasComponent<ParticleEmitterComponent>(currentEntity))
        return;
    const auto debug = world.GetSystem<System::DebugRendererSystem>();
    // The emission direction, also while the panel is folded or the emitter disabled. A direction
    // of no length gives an arrow of no length rather than one through NaN.
    auto [transform, placed] = world.TryGetComponent<Component::TransformComponent>(currentEntity);
    // The arrow needs both the debug renderer and a transform; when either is missing it is left
    // out and the panel is drawn all the same.
    if (debug && placed) {
        const Math::Vec3 from(transform->worldMatrix[3]);
        const Math::Vec4 axis = transform->worldMatrix[2];
        // Column 2 of the world matrix is the entity's z axis, stretched by its scale. Dividing by
        // the length removes the scale, so the arrow is 3 units long for any size. With a z scale
        // of 2 the column is (0, 0, 2, 0), the length 2 and the direction (0, 0, 1), and the arrow
        // ends 3 units along z from the entity.
        const float length = glm::length(axis);
        const Math::Vec3 direction = length > 0.0f ? Math::Vec3(axis / length) : Math::Vec3(0.0f);
        debug->AddArrow(from, from + 3.0f * direction, Math::Vec4(0, 1, 0, 1));
    }
    // Fetched once and used by both lambdas below. It may be null, so each of them tests it first;
    // without the system the settings can still be edited.
    const auto particles = world.GetSystem<System::ParticleUpdateSystem>();
    DrawPanel<ParticleEmitterComponent>(
        world, currentEntity, "ParticleEmitterComponent", true,
        [&](ParticleEmitterComponent& emitter) {
            // While the body shows, this emitter alone runs with the scene stopped.
            if (particles)
                particles->SetPreviewEmitter(currentEntity);
            // "Play" and "Stop" only set the component's flag. Which emitter runs while the scene
            // is stopped is decided by the preview call above, repeated in each frame that draws
            // the body.
            if (EditorWidgets::Button("", "Play", EditorWidgets::NextColumn))
                emitter.playing = true;
            if (EditorWidgets::Button("", "Stop", EditorWidgets::EndRow))
                emitter.playing = false;
            static const char* const shapes[] = {"NONE", "CYLINDER", "SPHERE"};
            // The stored shape is the position in this array, so the order of the names must not
            // change: 0 is "NONE", 1 "CYLINDER" and 2 "SPHERE".
            EditorWidgets::Combo("Shape", &emitter.shape, shapes, 3);

            ImGui::TextUnformatted("Texture");
            EditorWidgets::Layout(EditorWidgets::NextColumn);
            // Only there because the widget wants a flag to write to; its value is never read. The
            // texture is changed through the address of emitter.texture, which is handed over for
            // the drop, and a missing texture shows as an empty text.
            bool selected = false;
            EditorWidgets::SelectableDrop(emitter.texture ? emitter.texture->path : std::string(), &selected,
                                          ImVec2(0.0f, 0.0f), &Inspector::OnTextureDropped, this, "File",
                                          &emitter.texture, "Texture");

            EditorWidgets::DragInt("X Frames", &emitter.xFrames, 1.0f, 0);
            // Raised to at least 1 straight after the edit: an entered 0 or -3 is stored as 1, so
            // no zero or negative frame count gets past this point. The same holds for the Y
            // frames.
            emitter.xFrames = std::max(emitter.xFrames, 1);
            EditorWidgets::DragInt("Y Frames", &emitter.yFrames, 1.0f, 0);
            emitter.yFrames = std::max(emitter.yFrames, 1);
            EditorWidgets::Checkbox("Additive Blend", &emitter.additiveBlend, EditorWidgets::EndRow);
            EditorWidgets::Checkbox("Local \nSimulation Space", &emitter.localSimulationSpace, EditorWidgets::EndRow);
            EditorWidgets::Checkbox("Prewarm", &emitter.prewarm, EditorWidgets::EndRow);
            DrawSections(emitter);
            EditorWidgets::Layout(EditorWidgets::EndRow);
        },
        [&] {
            // No emitter stays in preview once this one is gone.
            if (particles)
                particles->SetPreviewEmitter(NoEntity);
        });
}

}  // namespace BK::Editor
