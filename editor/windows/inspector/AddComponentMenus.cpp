// The inspector's Add Components menus: a combo of component kinds and the "Add Component" button
// that gives the current entity a default component of the chosen kind. UI entities get the UI
// list, every other entity the scene list (the component table's menu places and short names); a
// UI slider comes with its thumb as a child entity.
#include <imgui.h>

#include <array>
#include <cstdint>
#include <iterator>

#include "components/ComponentTable.h"
#include "ecs/World.h"
#include "editor/core/Editor.h"
#include "editor/core/EditorWidgets.h"
#include "editor/windows/Inspector.h"

namespace BK::Editor {

int32_t& AddUIComponentSelection() {
    static int32_t selection = 0;
    return selection;
}

int32_t& AddComponentSelection() {
    static int32_t selection = 0;
    return selection;
}

namespace {

using namespace Component;

// Adds a default component; false when the entity has one already.
using AddRow = bool (*)(BKCS::World& world, Entity entity);

template <class T>
bool Add(BKCS::World& world, Entity entity) {
    return world.AddComponent(entity, T{});
}

// The slider and its thumb, a new child entity with its own transform and image, linked both
// ways. An entity with a slider already gets nothing, and no popup.
template <>
bool Add<UISliderComponent>(BKCS::World& world, Entity entity) {
    if (world.TryGetComponent<UISliderComponent>(entity).second)
        return true;
    world.AddComponent(entity, UISliderComponent{});
    CreateSliderThumb(world, entity);
    return true;
}

struct MenuRow {
    const char* text = nullptr;
    AddRow add = nullptr;
};

// A menu's rows: the components with a place in it, in that order, under their short names.
template <List Menu>
constexpr auto MenuRows = [] {
    std::array<MenuRow, CountIn(Menu)> rows{};
    ForEachComponent([&]<class T>() {
        if constexpr (IsListed<T>(Menu))
            rows[PlaceOf<T>(Menu)] = {TableRow<T>::shortName, &Add<T>};
    });
    return rows;
}();

template <const auto& Rows>
void DrawMenu(BKCS::World& world, Entity entity, Editor& editor, int32_t& selection) {
    constexpr std::size_t Count = std::size(Rows);
    static constexpr auto texts = [] {
        std::array<const char*, Count> names{};
        for (std::size_t i = 0; i < Count; ++i)
            names[i] = Rows[i].text;
        return names;
    }();
    ImGui::TextUnformatted("Add Components:");
    EditorWidgets::Layout(EditorWidgets::NextColumn);
    EditorWidgets::ColumnOffset() += 75.0f;
    int current = selection;
    EditorWidgets::Combo("", &current, texts.data(), static_cast<int>(Count));
    selection = current;
    if (!EditorWidgets::Button("", "Add Component", EditorWidgets::EndRow))
        return;
    if (selection < 0 || selection >= static_cast<int32_t>(Count))
        return;
    if (!Rows[selection].add(world, entity))
        editor.PushPopUpNotification("Component already added to entity");
}

}  // namespace

void Inspector::DrawAddUIComponentMenu(BKCS::World& world) {
    DrawMenu<MenuRows<List::UIMenu>>(world, currentEntity, editor_, AddUIComponentSelection());
}

void Inspector::DrawAddComponentMenu(BKCS::World& world) {
    DrawMenu<MenuRows<List::SceneMenu>>(world, currentEntity, editor_, AddComponentSelection());
}

}  // namespace BK::Editor
