// The inspector's panels on the null GUI back end: a world with every component registered, the
// inspector given the whole right region and the most height, a probe entity selected, fields
// dragged and typed into, and the world saved and loaded back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EditorGuiFixture.h"
#include "components/Components.h"
#include "components/ObjectComponent.h"
#include "serialization/Serializer.h"

namespace EditorTest {

// One row of a panel's field table: the field's label, what a new entity gets, the value read
// back as a float (negated where the value starts at its top, as full-red colours do), the
// folding section that holds the row, and whether a save and a load can rebuild the field.
struct FieldCase {
    const char* label;
    std::function<void(Entity, BKCS::World&)> add;
    std::function<float(Entity, BKCS::World&)> read;
    const char* section = nullptr;
    bool roundTrip = true;
};

class PanelGui : public EditorGui {
protected:
    static void SetUpTestSuite() { RegisterTypesOnce(); }
    void BeforeInit() override {
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
    }
    void SetUp() override {
        EditorGui::SetUp();
        GiveInspectorTheHeight();
        Frame();
    }

    // The inspector gets the whole right region and the most height.
    void GiveInspectorTheHeight() {
        editor->FindWindow("Profiler")->open = false;
        editor->dock.bottomHeight = BK::Editor::DockLayout::MinSide;
    }

    // A new entity named "Probe" with what `add` gives it, selected and drawn.
    Entity Select(const std::function<void(Entity)>& add) {
        const Entity entity = world->CreateEntity();
        world->AddComponent(entity, BK::Component::ObjectComponent{"Probe"});
        add(entity);
        editor->selectedEntity = entity;
        Frame(2);
        return entity;
    }

    // A point on the field's first part.
    static ImVec2 FieldPoint(const BK::Editor::DrawnItem& item) {
        return ImVec2(item.min.x + std::min(20.0f, (item.max.x - item.min.x) / 8.0f), (item.min.y + item.max.y) * 0.5f);
    }
    // Press on the inspector field's first part, move right by dx over a few frames, release.
    virtual void Drag(const std::string& label, float dx) { DragBy(FieldPoint(Reveal("Inspector", label)), dx); }

    // Clicks the inspector field's first part; with Ctrl a drag field turns into a text field.
    void ClickField(const std::string& label, bool ctrl = false) {
        IO().MousePos = FieldPoint(Reveal("Inspector", label));
        Frame();
        IO().KeyCtrl = ctrl;
        IO().MouseDown[0] = true;
        Frame();
        IO().MouseDown[0] = false;
        Frame();
        IO().KeyCtrl = false;
    }

    // Saves the world to the file, empties it, loads it back and draws a frame.
    void SaveAndLoad(const fs::path& file) {
        auto& serializer = Serializer::Instance();
        serializer.SetWorld(world.get());
        serializer.SetFile(file.string());
        ASSERT_TRUE(serializer.SaveScene());
        Empty();
        ASSERT_TRUE(serializer.LoadScene());
        serializer.SetWorld(nullptr);
        Frame();
    }
    void SaveAndLoad() { SaveAndLoad(folder / "Panels.scene"); }
    // What the load starts from.
    virtual void Empty() { world->DestroyAllEntities(); }
    // Unfolds (or folds again) a section inside a panel.
    virtual void OpenSection(const char* section) { Click("Inspector", section); }

    // For every row, on a fresh entity: one drag (right, or left for a negated value) raises the
    // value and commits exactly one undo snapshot, and the value survives a save and a load
    // (equal as floats, or within `tolerance` when one is given).
    void ExpectEachFieldEditsOnceAndPersists(const std::vector<FieldCase>& cases, float tolerance = 0.0f) {
        for (const FieldCase& c : cases) {
            SCOPED_TRACE(c.label);
            world->DestroyAllEntities();
            const Entity entity = Select([&](Entity e) { c.add(e, *world); });
            if (c.section)
                OpenSection(c.section);
            const float before = c.read(entity, *world);
            const int commits = snapshots;
            Drag(c.label, before < 0.0f ? -60.0f : 40.0f);
            const float after = c.read(entity, *world);
            EXPECT_GT(after, before);
            EXPECT_EQ(snapshots, commits + 1);
            if (c.roundTrip) {
                SaveAndLoad();
                ASSERT_TRUE(world->IsAlive(entity));
                if (tolerance > 0.0f)
                    EXPECT_NEAR(c.read(entity, *world), after, tolerance);
                else
                    EXPECT_FLOAT_EQ(c.read(entity, *world), after);
            }
            if (c.section)
                OpenSection(c.section);  // folded again, so the next entity's rows stay on screen
        }
    }
};

// A table row's set-up: the entity gets a T, changed first by `set` where one is given.
template <class T>
std::function<void(Entity, BKCS::World&)> Adds(std::function<void(T&)> set = {}) {
    return [set](Entity entity, BKCS::World& world) {
        T component;
        if (set)
            set(component);
        world.AddComponent(entity, component);
    };
}

// A table row's value: what `field` reads from the entity's T, as a float.
template <class T, class F>
std::function<float(Entity, BKCS::World&)> Reads(F field) {
    return
        [field](Entity entity, BKCS::World& world) { return static_cast<float>(field(world.GetComponent<T>(entity))); };
}

}  // namespace EditorTest
