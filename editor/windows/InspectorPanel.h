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

// A collapsing header of the inspector, recorded under its title, then the row's end. The
// component panels show their body while it reports closed, their sections while it reports open.
inline bool PanelHeader(const char* title) {
    const bool open = ImGui::CollapsingHeader(title);
    ItemRegistry::Record(title);
    EditorWidgets::Layout(EditorWidgets::EndRow);
    return open;
}

// The enable checkbox of a component panel: true when the body follows (no change this frame
// and the component active).
template <class T>
bool EnableRow(BKCS::World& world, Entity entity) {
    bool active = world.IsComponentActive<T>(entity);
    if (EditorWidgets::Checkbox(EnableLabel<T>(), &active, EditorWidgets::EndRow)) {
        world.SetComponentActive<T>(entity, active);
        return false;
    }
    return active;
}

// The frame every component panel follows: nothing without the component; the header (whose
// body shows while it reports closed); the enable checkbox, whose change or an inactive
// component ends the panel; the body; the delete row when the component may be removed.
template <class T, class Body, class BeforeDelete = void (*)()>
void DrawPanel(
    BKCS::World& world, Entity entity, const char* header, bool deletable, Body&& body,
    BeforeDelete&& beforeDelete = [] {}) {
    auto [component, found] = world.TryGetComponent<T>(entity);
    if (!found || PanelHeader(header) || !EnableRow<T>(world, entity))
        return;
    body(*component);
    if (deletable && EditorWidgets::Button("Delete Component", "Delete", EditorWidgets::EndRow)) {
        beforeDelete();
        world.RemoveComponent<T>(entity);
    }
    EditorWidgets::SectionSeparator();
}

}  // namespace BK::Editor
