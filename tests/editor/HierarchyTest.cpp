// The outline on the null GUI back end: Create in both windows, the shared search with its
// per-kind matches and a click on a result, the counters, and parenting by drag onto a node and
// detaching by a drop on the free list, both keeping the entity where it stands in the world.
#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <string>

#include "EditorGuiFixture.h"
#include "GLTestWindow.h"
#include "components/Components.h"
#include "components/ObjectComponent.h"
#include "components/TransformComponent.h"
#include "components/UITransformComponent.h"
#include "core/MathHelpers.h"
#include "editor/windows/Hierarchy.h"
#include "gameplay/TransformSystems.h"

namespace {

using BK::Component::ObjectComponent;
using BK::Component::TransformComponent;
using BK::Component::UITransformComponent;
namespace Math = BK::Math;

// Plays mouse and text input against the two outline windows, then checks the world, the selection
// and the snapshot count. A fresh world is set up with the two transform systems, entities get
// only local placements, and Refresh has to run before WorldOf gives a matrix worth comparing.
// Pointer targets come from the items drawn earlier, so a change to the tree or the selection
// needs a Frame before the next lookup. The parenting test at the end uses no GUI and calls the
// outline's static functions on a world of its own.
class HierarchyGui : public EditorTest::EditorGui {
protected:
    void SetUp() override {
        EditorGui::SetUp();
        editor->FindWindow("SceneEditor")->open = false;  // the outline gets the whole left region
        editor->FindWindow("EditorSceneManager")->open = false;
        Frame(2);
    }
    void BeforeInit() override {
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        world->AddSystem<BK::System::TransformSystem, TransformComponent>();
        world->AddSystem<BK::System::ParentChildTransformSystem, TransformComponent>();
        // The buffer is reached through a static call and outlives a single test, so text left by
        // an earlier one would still filter the lists here.
        BK::Editor::Hierarchy::SearchBuffer().fill('\0');
    }

    // Position, rotation and scale are local: after SetParent they count relative to the parent,
    // so the entity then stands somewhere else in the world unless they are rewritten.
    Entity Placed(const std::string& name, Math::Vec3 position, Math::Quat rotation, Math::Vec3 scale) {
        const Entity entity = world->CreateEntity();
        world->AddComponent(entity, ObjectComponent{name});
        TransformComponent transform;
        transform.position = position;
        transform.rotation = rotation;
        transform.scale = scale;
        world->AddComponent(entity, transform);
        return entity;
    }
    // Order matters: the entities' own matrices are brought up to date first, because the
    // parent-child pass builds on them. No test calls this by itself through Frame, so it has to
    // follow each change whose world matrix is to be read.
    void Refresh() {
        world->GetSystem<BK::System::TransformSystem>()->Update(0.0f);
        world->GetSystem<BK::System::ParentChildTransformSystem>()->Update(0.0f);
    }
    Math::Mat4 WorldOf(Entity entity) { return world->GetComponent<TransformComponent>(entity).worldMatrix; }

    // Items of a window and of the child windows inside it.
    const BK::Editor::DrawnItem* In(const std::string& window, const std::string& label) {
        for (const auto& item : BK::Editor::ItemRegistry::Items()) {
            // The slash keeps the prefix test to real child windows: for "Hierarchy" a name such
            // as "Hierarchy/List" counts, while "UIHierarchy" does not, since the match must begin
            // at position 0.
            const bool inside = item.window == window || item.window.rfind(window + "/", 0) == 0;
            if (inside && item.label == label)
                return &item;
        }
        return nullptr;
    }
    ImVec2 At(const std::string& window, const std::string& label) {
        const auto* item = In(window, label);
        if (!item) {
            // A gtest ASSERT returns without a value and cannot be used in a function that returns
            // one, so a missing item is recorded as a failure and the test runs on with the corner
            // of the screen.
            ADD_FAILURE() << "no item " << label << " in " << window;
            return ImVec2(0.0f, 0.0f);
        }
        return Centre(*item);
    }
    // The pointer rests on the source for one frame before the press, so that the item is hovered
    // when the button goes down. The way is then covered in quarters with the button held, because
    // ImGui starts a drag only after the mouse has moved past a threshold: from (100, 100) to
    // (180, 140) the stops are (120, 110), (140, 120), (160, 130) and (180, 140).
    void Drag(ImVec2 from, ImVec2 to) {
        IO().MousePos = from;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        for (int i = 1; i <= 4; ++i) {
            IO().MousePos = ImVec2(from.x + (to.x - from.x) * i / 4.0f, from.y + (to.y - from.y) * i / 4.0f);
            Frame();
        }
        Frame();  // the target accepted in the frame before the release delivers
        IO().MouseDown[0] = false;
        Frame(2);
    }
    // The characters are queued and taken in by the next Frame, after the click has given the
    // field the focus. Nothing is erased first, so callers start with an empty buffer. Use plain
    // ASCII: a negative char would turn into a huge code in the cast.
    void Type(const std::string& window, const std::string& text) {
        ClickAt(At(window, "Search"));
        for (char c : text)
            IO().AddInputCharacter(static_cast<unsigned>(c));
        Frame();
        ClickAt(FreeListPoint());  // leaves the field
    }
    // Halfway across and 20 pixels above the lower edge: a list at (0, 20) of size 300 x 400 gives
    // (150, 400). This is free only while the nodes do not reach that far down, and the window
    // must have been drawn once, or the lookup yields null.
    ImVec2 FreeListPoint() {
        const ImGuiWindow* list = ImGui::FindWindowByName("Hierarchy");
        return ImVec2(list->Pos.x + list->Size.x * 0.5f, list->Pos.y + list->Size.y - 20.0f);
    }
    // Indices run column first, as glm stores matrices. EXPECT rather than ASSERT lets all
    // differing elements show up in one run.
    static void ExpectSameMatrix(const Math::Mat4& actual, const Math::Mat4& expected, const char* what) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4f) << what << " [" << c << "][" << r << "]";
    }
};

TEST_F(HierarchyGui, CreateMakesAnEntityOfTheWindowsKindSelectsItAndCommitsOnce) {
    Click("Hierarchy", "New Entity");
    const Entity plain = editor->selectedEntity;
    ASSERT_TRUE(world->IsAlive(plain));
    EXPECT_EQ(world->GetComponent<ObjectComponent>(plain).name, "New Object");
    EXPECT_TRUE(world->HasComponent<TransformComponent>(plain));
    EXPECT_EQ(snapshots, 1);

    Click("UIHierarchy", "New UI Entity");
    const Entity ui = editor->selectedEntity;
    // Stops here if the selection did not move, since the plain entity has no UITransformComponent
    // to read below.
    ASSERT_NE(ui, plain);
    EXPECT_EQ(world->GetComponent<ObjectComponent>(ui).name, "New UI Object");
    const auto& transform = world->GetComponent<UITransformComponent>(ui);
    EXPECT_EQ(transform.scale, Math::Vec3(1.0f));
    EXPECT_EQ(transform.h_anchor, 1u);
    EXPECT_EQ(transform.v_anchor, 1u);
    EXPECT_FALSE(world->HasComponent<TransformComponent>(ui));
    EXPECT_EQ(snapshots, 2);

    // Each window lists its own kind; the counters read the world.
    Frame();
    EXPECT_NE(In("Hierarchy", "New Object"), nullptr);
    EXPECT_EQ(In("Hierarchy", "New UI Object"), nullptr);
    EXPECT_NE(In("UIHierarchy", "New UI Object"), nullptr);
    // Two entities have been created in this fresh world, which leaves 5000 - 2 = 4998.
    EXPECT_NE(In("Hierarchy", "Entity count: 2"), nullptr);
    EXPECT_NE(In("Hierarchy", "Available Entities: 4998"), nullptr);
    EXPECT_NE(In("Hierarchy", "Total Entities: 5000"), nullptr);
    EXPECT_EQ(In("Hierarchy", "WARNING! ENTITY MAX REACHED"), nullptr) << "only beyond 5000 ids";
}

TEST_F(HierarchyGui, SearchIsSharedMatchesPerKindAndAClickOnAResultSelectsAndClears) {
    const Entity lamp = Placed("Lamp", {}, Math::Quat(1, 0, 0, 0), Math::Vec3(1.0f));
    Placed("Table", {}, Math::Quat(1, 0, 0, 0), Math::Vec3(1.0f));
    const Entity child = Placed("Lamp shade", {}, Math::Quat(1, 0, 0, 0), Math::Vec3(1.0f));
    // The parent is the first argument, the child the second; ParentKeepingPlacement takes them in
    // the same order.
    world->SetParent(lamp, child);
    BK::Editor::Hierarchy::CreateNewUIObject(*world);
    Frame();
    EXPECT_EQ(In("Hierarchy", "Lamp shade"), nullptr) << "a collapsed parent hides its child";

    Type("UIHierarchy", "lamp");
    EXPECT_STREQ(BK::Editor::Hierarchy::SearchBuffer().data(), "lamp") << "one buffer for both fields";
    EXPECT_NE(In("Hierarchy", "Lamp"), nullptr);
    EXPECT_NE(In("Hierarchy", "Lamp shade"), nullptr) << "the flat list has children too";
    EXPECT_EQ(In("Hierarchy", "Table"), nullptr);
    EXPECT_EQ(In("UIHierarchy", "New UI Object"), nullptr);

    // Clearing and typing the same text again lists the same matches.
    BK::Editor::Hierarchy::SearchBuffer().fill('\0');
    Frame(2);
    // Upper case this time, and through the other window's field: matching ignores case, so "LAMP"
    // finds what "lamp" found.
    Type("Hierarchy", "LAMP");
    EXPECT_NE(In("Hierarchy", "Lamp shade"), nullptr);

    ClickAt(At("Hierarchy", "Lamp shade"));
    EXPECT_EQ(editor->selectedEntity, child);
    EXPECT_EQ(BK::Editor::Hierarchy::SearchBuffer()[0], '\0');
    Frame();
    EXPECT_NE(In("Hierarchy", "Table"), nullptr) << "back to the tree";
    EXPECT_NE(In("Hierarchy", "Lamp shade"), nullptr) << "the selection's ancestors are open";
}

TEST_F(HierarchyGui, DroppingOntoANodeParentsAndKeepsTheWorldPlacement) {
    // A rotated and scaled parent, and a child that already sits under another parent.
    const Entity old = Placed("Old", {0, 3, 0}, Math::AngleAxis(0.7f, {1, 0, 0}), Math::Vec3(0.5f));
    // A quarter turn about Y. Both parents scale evenly on all axes; an uneven scale above a
    // rotated child could shear it, and a position, rotation and scale cannot express that.
    const Entity parent = Placed("Parent", {10, 0, 0}, Math::AngleAxis(1.5707963f, {0, 1, 0}), {2, 2, 2});
    const Entity child = Placed("Child", {1, 2, 3}, Math::AngleAxis(0.3f, {0, 0, 1}), {1, 3, 1});
    world->SetParent(old, child);
    Refresh();
    const Math::Mat4 before = WorldOf(child);
    // The child hangs under "Old", and a collapsed parent is not drawn with its children.
    // Selecting it opens its ancestors, and the Frame draws it so that At can find it.
    editor->selectedEntity = child;
    Frame();
    const int commits = snapshots;
    Drag(At("Hierarchy", "Child"), At("Hierarchy", "Parent"));
    EXPECT_EQ(world->Entities().GetParent(child), parent);
    Refresh();
    // The child stood at about (0.5, 2.80, 1.79) in the world. Under a parent at (10, 0, 0),
    // turned a quarter and scaled by 2, its local position has to become about (-0.90, 1.40,
    // -4.75) to stay there.
    ExpectSameMatrix(WorldOf(child), before, "world matrix after parenting");
    EXPECT_EQ(snapshots, commits + 1) << "one snapshot for the drop";

    // Onto the free part of the list: detached, still in place.
    Drag(At("Hierarchy", "Child"), FreeListPoint());
    EXPECT_EQ(world->Entities().GetParent(child), NoEntity);
    Refresh();
    ExpectSameMatrix(WorldOf(child), before, "world matrix after detaching");
    // Without a parent the two matrices must be identical, which shows that the world placement
    // went into the child's own local values.
    EXPECT_EQ(world->GetComponent<TransformComponent>(child).modelMatrix, WorldOf(child));
    EXPECT_EQ(snapshots, commits + 2);
}

// The list under the nodes is a drop target for the same payload as the nodes: a drop on a node
// whose place in the tree stays the same is still applied once only.
TEST_F(HierarchyGui, ADropOntoANodeIsAppliedOnce) {
    const Entity parent = Placed("Parent", {1, 0, 0}, Math::Quat(1, 0, 0, 0), Math::Vec3(1.0f));
    const Entity child = Placed("Child", {0, 2, 0}, Math::Quat(1, 0, 0, 0), Math::Vec3(1.0f));
    Refresh();
    editor->selectedEntity = child;
    Frame();
    const int commits = snapshots;
    // The tree looks the same whether the drop is applied once or twice, so the printed text is
    // compared as well: for child 1 and parent 0 it must be the single line "Adding 1 to 0".
    const std::string printed =
        TestSupport::CaptureOutput([&] { Drag(At("Hierarchy", "Child"), At("Hierarchy", "Parent")); });
    EXPECT_EQ(world->Entities().GetParent(child), parent);
    EXPECT_EQ(printed, "Adding " + std::to_string(child) + " to " + std::to_string(parent) + "\n");
    EXPECT_EQ(snapshots, commits + 1);
    EXPECT_EQ(ImGui::GetDragDropPayload(), nullptr) << "the drag ends with its drop";
}

TEST(HierarchyParenting, ANewParentBelowTheChildTakesItsBranchOutInPlace) {
    BKCS::World world;
    BK::Component::RegisterAllComponents(world);
    auto transforms = world.AddSystem<BK::System::TransformSystem, TransformComponent>();
    auto parentChild = world.AddSystem<BK::System::ParentChildTransformSystem, TransformComponent>();
    auto make = [&](Math::Vec3 position, float angle) {
        const Entity entity = world.CreateEntity();
        TransformComponent transform;
        transform.position = position;
        transform.rotation = Math::AngleAxis(angle, {0, 1, 0});
        transform.scale = Math::Vec3(1.5f);
        world.AddComponent(entity, transform);
        return entity;
    };
    // Each level scales by 1.5, so the world scales are 1.5, 2.25 and 3.375 from top to bottom.
    const Entity top = make({1, 0, 0}, 0.4f);
    const Entity middle = make({0, 2, 0}, 0.8f);
    const Entity bottom = make({0, 0, 3}, -0.5f);
    world.SetParent(top, middle);
    world.SetParent(middle, bottom);
    transforms->Update(0.0f);
    parentChild->Update(0.0f);
    const Math::Mat4 topWorld = world.GetComponent<TransformComponent>(top).worldMatrix;
    const Math::Mat4 middleWorld = world.GetComponent<TransformComponent>(middle).worldMatrix;
    const Math::Mat4 bottomWorld = world.GetComponent<TransformComponent>(bottom).worldMatrix;

    // Bottom is a descendant of top, so linking them directly would close a loop; middle, the
    // branch leading to bottom, has to leave top first. To keep its world scale of 1.5 below
    // bottom's 3.375, top needs a local scale of about 0.444.
    ASSERT_TRUE(BK::Editor::Hierarchy::ParentKeepingPlacement(world, bottom, top));
    EXPECT_EQ(world.Entities().GetParent(middle), NoEntity) << "the branch left the child";
    EXPECT_EQ(world.Entities().GetParent(top), bottom);
    // Both systems run again so that the comparison uses matrices rebuilt from the rewritten local
    // values and the new links, not the ones computed before.
    transforms->Update(0.0f);
    parentChild->Update(0.0f);
    for (auto [entity, expected] : {std::pair{top, topWorld}, {middle, middleWorld}, {bottom, bottomWorld}}) {
        const Math::Mat4 now = world.GetComponent<TransformComponent>(entity).worldMatrix;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(now[c][r], expected[c][r], 1e-4f) << "entity " << entity;
    }

    EXPECT_FALSE(BK::Editor::Hierarchy::ParentKeepingPlacement(world, top, top)) << "refused";
    EXPECT_FALSE(BK::Editor::Hierarchy::DetachKeepingPlacement(world, middle)) << "a root";
    // A UI entity under a plain one: linked, no transform touched.
    const Entity ui = world.CreateEntity();
    world.AddComponent(ui, UITransformComponent{});
    EXPECT_TRUE(BK::Editor::Hierarchy::ParentKeepingPlacement(world, middle, ui));
    EXPECT_FALSE(world.HasComponent<TransformComponent>(ui));
}

}  // namespace
