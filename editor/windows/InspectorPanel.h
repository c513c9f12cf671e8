// The frame every component panel of the inspector follows, shared by the panel files.
#pragma once

#include <string>

#include "core/TypeName.h"
#include "ecs/World.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/ItemRegistry.h"

namespace BK::Editor {

// "BK::Component::CameraComponent" gives "Camera".
template <class T>
std::string EnableLabel() {
    std::string name = TypeName<T>();
    name = name.substr(name.rfind(':') + 1);
    return name.substr(0, name.size() - 9);
}

// The frame every component panel follows: nothing without the component; the header (whose
// body shows while it reports closed); the enable checkbox, whose change or an inactive
// component ends the panel; the body; the delete row when the component may be removed.
template <class T, class Body, class BeforeDelete = void (*)()>
void DrawPanel(
    BKCS::World& world, Entity entity, const char* header, bool deletable, Body&& body,
    BeforeDelete&& beforeDelete = [] {}) {
    auto [component, found] = world.TryGetComponent<T>(entity);
    if (!found)
        return;
    const bool open = ImGui::CollapsingHeader(header);
    ItemRegistry::Record(header);
    EditorWidgets::Layout(EditorWidgets::EndRow);
    if (open)
        return;
    bool active = world.IsComponentActive<T>(entity);
    if (EditorWidgets::Checkbox(EnableLabel<T>(), &active, EditorWidgets::EndRow)) {
        world.SetComponentActive<T>(entity, active);
        return;
    }
    if (!active)
        return;
    body(*component);
    if (deletable && EditorWidgets::Button("Delete Component", "Delete", EditorWidgets::EndRow)) {
        beforeDelete();
        world.RemoveComponent<T>(entity);
    }
    EditorWidgets::SectionSeparator();
}

}  // namespace BK::Editor
