// The scene outline: "UIHierarchy" lists the UI entities (those with a UITransformComponent),
// "Hierarchy" every other one. Each window has a Create button, a search field shared by both
// and the parent-child tree (or, while a search text is present, the flat list of matches); the
// "Hierarchy" window also has the world's entity counters. Each closes on its own; the editor
// window closes with the last of the two. The selected entity is dragged onto another one to become its child, or onto
// the free part of the "Hierarchy" list to leave its parent; both keep its place in the world.
// Depends on Dear ImGui, the editor object and the World.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ecs/Entity.h"
#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

namespace BK::Editor {

class Editor;

class Hierarchy : public ImGuiWindows {
public:
    Hierarchy(bool open, Editor& editor) : ImGuiWindows(open), editor_(editor) {}

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::Hierarchy.name; }

    // The new entity of the "Hierarchy" window's Create button.
    static Entity CreateNewObject(BKCS::World& world);
    static Entity CreateNewUIObject(BKCS::World& world);

    // Links child under parent keeping the child's world placement; false when the link is refused.
    static bool ParentKeepingPlacement(BKCS::World& world, Entity parent, Entity child);
    // Detaches the entity from its parent keeping its world placement; false without a parent.
    static bool DetachKeepingPlacement(BKCS::World& world, Entity entity);

    // The part of the shared place the "Hierarchy" window takes while both windows are open, and
    // the rows each list keeps in view where the place allows.
    static constexpr float SceneShare = 0.55f;
    static constexpr int SceneRows = 8;
    static constexpr int UiRows = 3;

    // The search buffer both windows' fields edit.
    static std::array<char, 256>& SearchBuffer();

private:
    struct Search {
        std::vector<Entity> results;
        std::string builtFor;  // the text the results were built for; empty without a list
    };
    // A drop seen during the tree walk, applied after it (the drop edits the children lists
    // the walk iterates).
    struct PendingDrop {
        Entity parent = NoEntity;  // NoEntity: detach
        Entity child = NoEntity;
    };

    void DrawWindow(BKCS::World& world, bool uiWindow, bool& created);
    void DrawCreateButton(BKCS::World& world, bool uiWindow, bool& created);
    void ReadSearchField();
    // The parent-child tree of the window's kind, from its roots.
    void DrawRoots(BKCS::World& world, bool uiWindow);
    // Fills the results with the window's entities whose name holds the search text.
    void CollectMatches(BKCS::World& world, bool uiWindow, Search& search);
    // The flat list of matches; a click selects its entity and clears the search.
    void DrawMatches(BKCS::World& world, bool uiWindow, Search& search);
    void AcceptDetachDrop();
    // The height a window needs for its list to show that many rows below its header.
    static float RoomFor(float listTop, int rows);
    bool UpdateSearch(Search& search);
    void DrawEntityNode(BKCS::World& world, Entity entity);
    void ParentingDragDrop(Entity entity);
    std::string NextLabel(const std::string& name);
    static std::string NameOf(BKCS::World& world, Entity entity);

    Editor& editor_;
    unsigned labelCounter_ = 0;
    Search uiSearch_;
    Search search_;
    std::string searchText_;
    bool dropHandled_ = false;
    PendingDrop pending_;
    bool dropPending_ = false;
    // Each window's own close button; the editor window stays open while either one is.
    bool sceneOpen_ = true;
    bool uiOpen_ = true;
    // Where each window's list started last frame, below its top.
    float sceneListTop_ = 0.0f;
    float uiListTop_ = 0.0f;
};

}  // namespace BK::Editor
