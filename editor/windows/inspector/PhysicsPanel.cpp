// The physics panel: a body's mass, damping, friction and restitution, its axis locks, its kind
// and its box, sphere and mesh colliders, each posed relative to the entity. It edits the
// description the physics system builds the actor from and calls no physics operation.
// Depends on the physics and renderer components, glm and the inspector's panel frame.
#include <imgui.h>

#include <glm/gtc/quaternion.hpp>

#include <string>

#include "assets/Mesh.h"
#include "components/PhysicsComponent.h"
#include "components/RendererComponent.h"
#include "core/MathTypes.h"
#include "ecs/World.h"
#include "editor/core/EditorWidgets.h"
#include "editor/windows/Inspector.h"
#include "editor/windows/InspectorPanel.h"

namespace BK::Editor {

namespace {

using Component::PhysicsComponent;

// Shown in degrees; the stored rotation is rebuilt from the shown angles when the field reports
// a change (rebuilt every frame, rounding would move it a little each time).
void RotationField(const char* label, physx::PxQuat& rotation) {
    const Math::Quat stored(rotation.w, rotation.x, rotation.y, rotation.z);
    Math::Vec3 degrees = glm::eulerAngles(stored) * 57.29578f;
    if (!EditorWidgets::DragFloat3(label, &degrees.x, 0.01f, 0.0f, 0.0f))
        return;
    const Math::Quat rebuilt(degrees * 0.017453292f);
    rotation = physx::PxQuat(rebuilt.x, rebuilt.y, rebuilt.z, rebuilt.w);
}

void DrawState(PhysicsComponent& physics) {
    static const char* const kinds[] = {"DYNAMIC", "STATIC", "KINEMATIC", "TRIGGER", "NONE"};
    if (!EditorWidgets::BeginCombo("State", kinds[physics.colType < 4 ? physics.colType : 4], EditorWidgets::EndRow))
        return;
    // Closed without a choice, the kind stays as it was.
    if (EditorWidgets::Selectable("STATIC", true, 0.0f, 0.0f, EditorWidgets::EndRow))
        physics.colType = 1;
    else if (EditorWidgets::Selectable("DYNAMIC", true, 0.0f, 0.0f, EditorWidgets::EndRow))
        physics.colType = 0;
    else if (EditorWidgets::Selectable("KINEMATIC", true, 0.0f, 0.0f, EditorWidgets::EndRow))
        physics.colType = 2;
    else if (EditorWidgets::Selectable("TRIGGER", true, 0.0f, 0.0f, EditorWidgets::EndRow))
        physics.colType = 3;
    ImGui::EndCombo();
}

// A new collider of the chosen kind, sized from the renderer's mesh when there is one.
void AddCollider(PhysicsComponent& physics, const Component::RendererComponent* renderer) {
    const Asset::Mesh* mesh = renderer ? renderer->mesh : nullptr;
    const physx::PxVec3 halfExtents =
        mesh ? physx::PxVec3(mesh->halfExtents.x, mesh->halfExtents.y, mesh->halfExtents.z) : physx::PxVec3(1, 1, 1);
    switch (ColliderKind()) {
        case 0:
            physics.m_boxes.push_back({physx::PxBoxGeometry(halfExtents), physx::PxTransform(physx::PxIdentity)});
            break;
        case 1: {
            const float radius = mesh ? glm::length(mesh->halfExtents) : 1.0f;
            physics.m_spheres.push_back({physx::PxSphereGeometry(radius), physx::PxTransform(physx::PxIdentity)});
            break;
        }
        case 2:
            physics.m_meshes.push_back({mesh ? mesh->path : std::string("Resources\\Models\\cube.bkm"),
                                        physx::PxTransform(physx::PxIdentity)});
            break;
        default:
            break;
    }
}

// Each row of a list under its own id; a row whose delete button was clicked is erased at once
// and the row that takes its place is drawn next.
template <class Collider, class Row>
void DrawRows(std::vector<Collider>& colliders, int& id, Row&& row) {
    for (std::size_t i = 0; i < colliders.size();) {
        ImGui::PushID(id++);
        const bool erase = row(colliders[i]);
        ImGui::PopID();
        if (erase)
            colliders.erase(colliders.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

}  // namespace

int32_t& ColliderKind() {
    static int32_t kind = 0;
    return kind;
}

template <>
void Inspector::DrawComponentPanel<Component::PhysicsComponent>(BKCS::World& world) {
    auto [renderer, rendered] = world.TryGetComponent<Component::RendererComponent>(currentEntity);
    const Component::RendererComponent* shown = rendered ? renderer : nullptr;
    DrawPanel<PhysicsComponent>(world, currentEntity, "PhysicsComponent", true, [&](PhysicsComponent& physics) {
        EditorWidgets::DragFloat("Mass            ", &physics.mass, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Linear Dampener ", &physics.linearDamping, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Angular Dampener", &physics.angularDamping, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Static Friction ", &physics.staticFriction, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Dynamic Friction", &physics.dynamicFriction, 0.01f, 0.0f, 0.0f);
        EditorWidgets::DragFloat("Restitution     ", &physics.restitution, 0.01f, 0.0f, 0.0f);
        EditorWidgets::Checkbox("X Axis Lock", &physics.lockAxisX, EditorWidgets::EndRow);
        EditorWidgets::Checkbox("Y Axis Lock", &physics.lockAxisY, EditorWidgets::EndRow);
        EditorWidgets::Checkbox("Z Axis Lock", &physics.lockAxisZ, EditorWidgets::EndRow);
        EditorWidgets::Checkbox("X Position Lock", &physics.lockLinearX, EditorWidgets::EndRow);
        EditorWidgets::Checkbox("Y Position Lock", &physics.lockLinearY, EditorWidgets::EndRow);
        EditorWidgets::Checkbox("Z Position Lock", &physics.lockLinearZ, EditorWidgets::EndRow);
        DrawState(physics);

        ImGui::TextUnformatted("Add Collider:");
        EditorWidgets::Layout(EditorWidgets::EndRow);
        static const char* const kinds[] = {"Box", "Sphere", "Mesh"};
        EditorWidgets::Combo("Collider", &ColliderKind(), kinds, 3);
        if (EditorWidgets::Button("", "Add Collider", EditorWidgets::EndRow))
            AddCollider(physics, shown);

        int id = 0;
        DrawRows(physics.m_boxes, id, [](Component::BoxCollider& box) {
            EditorWidgets::DragFloat3("Box half Extents", &box.geometry.halfExtents.x, 0.01f, 0.0f, 0.0f);
            EditorWidgets::DragFloat3("Box Offset", &box.offset.p.x, 0.01f, 0.0f, 0.0f);
            RotationField("Box Rotation", box.offset.q);
            return EditorWidgets::Button("", "Delete Box", EditorWidgets::EndRow);
        });
        DrawRows(physics.m_spheres, id, [](Component::SphereCollider& sphere) {
            EditorWidgets::DragFloat("Radius", &sphere.geometry.radius, 0.01f, 0.0f, 0.0f);
            EditorWidgets::DragFloat3("Sphere Offset", &sphere.offset.p.x, 0.01f, 0.0f, 0.0f);
            RotationField("Sphere Rotation", sphere.offset.q);
            return EditorWidgets::Button("", "Delete Sphere", EditorWidgets::EndRow);
        });
        DrawRows(physics.m_meshes, id, [this](Component::MeshCollider& mesh) {
            ImGui::TextUnformatted("Physics Mesh Link: ");
            EditorWidgets::Layout(EditorWidgets::NextColumn);
            bool selected = false;
            EditorWidgets::SelectableDrop(mesh.path, &selected, ImVec2(0.0f, 0.0f), &Inspector::OnPathDropped, this,
                                          "File", &mesh.path);
            EditorWidgets::DragFloat3("Mesh Offset", &mesh.offset.p.x, 0.01f, 0.0f, 0.0f);
            RotationField("Mesh Rotation", mesh.offset.q);
            return EditorWidgets::Button("", "Delete Mesh", EditorWidgets::EndRow);
        });
    });
}

}  // namespace BK::Editor
