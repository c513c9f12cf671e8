// An editor on the null GUI back end (1280 x 720, 1/60 s per frame) in a folder of its own, driven
// by synthetic input through ImGuiIO (1.86: MousePos, MouseDown, KeysDown, AddInputCharacter).
// Items are found through the editor's drawn-item registry of the last frame. Each frame ends as
// the engine frame ends it: the widget values reset and a committed edit counted as a snapshot.
// Files are dragged into the editor from a "Files" window of the test's own (FileSource).
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "components/ComponentReflection.h"
#include "core/EditorHooks.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "editor/core/Editor.h"
#include "editor/core/GuiBackend.h"
#include "editor/core/ImGuiWindows.h"
#include "editor/core/ItemRegistry.h"
#include "managers/FileManager.h"
#include "reflection/Reflection.h"

namespace EditorTest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces the file's content, making its folders first.
inline void WriteFile(const fs::path& path, const std::string& text) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The reflected types and the component types, registered once per process.
inline void RegisterTypesOnce() {
    static const bool registered = [] {
        Reflection::RegisterTypes();
        BK::Component::RegisterComponentTypes();
        return true;
    }();
    (void)registered;
}

// Stands in for the asset browser: a window of the test's own with one selectable per file, each a
// "File" drag source whose payload is the address of its entry.
class FileSource : public BK::Editor::ImGuiWindows {
public:
    static constexpr const char* Title = "Files";

    FileSource(ImVec2 position, ImVec2 size) : ImGuiWindows(true), position(position), size(size) {}
    void Update(std::shared_ptr<BKCS::World>&) override {
        ImGui::SetNextWindowPos(position);
        ImGui::SetNextWindowSize(size);
        ImGui::Begin(Title, nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        for (const auto& file : files) {
            ImGui::Selectable(file->name.c_str());
            BK::Editor::ItemRegistry::Record(file->name);
            if (ImGui::BeginDragDropSource(0)) {
                const BK::Manager::BaseFileObject* address = file.get();
                ImGui::SetDragDropPayload("File", &address, sizeof(address));
                ImGui::EndDragDropSource();
            }
        }
        ImGui::End();
    }
    std::string GetName() const override { return Title; }

    // Lists the file after the others.
    const BK::Manager::BaseFileObject& Add(const fs::path& path) {
        files.push_back(std::make_unique<BK::Manager::BaseFileObject>(path.string()));
        return *files.back();
    }
    // Lists the file alone.
    const BK::Manager::BaseFileObject& Offer(const fs::path& path) {
        files.clear();
        return Add(path);
    }

    ImVec2 position;
    ImVec2 size;
    std::vector<std::unique_ptr<BK::Manager::BaseFileObject>> files;
};

class EditorGui : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("brask-editor-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        BeforeInit();
        Start();
    }

    void TearDown() override {
        Stop();
        world.reset();
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    // Files the editor reads at start-up are written here.
    virtual void BeforeInit() {}
    // The GUI back end the editor is made with.
    virtual std::unique_ptr<BK::Editor::GuiBackend> MakeBackend() {
        return std::make_unique<BK::Editor::NullGuiBackend>();
    }

    void Start() {
        world = world ? world : std::make_shared<BKCS::World>();
        BK::Editor::ItemRegistry::Enable(true);
        editor = std::make_shared<BK::Editor::Editor>(MakeBackend());
        editor->Init(world);
        BK::Editor::CurrentEditor() = editor;
        Frame(2);  // the regions start below the menu bar from the second frame on
    }

    void Stop() {
        if (!editor)
            return;
        editor->Shutdown();
        BK::Editor::CurrentEditor().reset();
        editor.reset();
        BK::Editor::ItemRegistry::Enable(false);
        BK::Editor::WidgetFrame() = {};
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            editor->Update();
            BK::Editor::WidgetFrameValues& widgets = BK::Editor::WidgetFrame();
            widgets.widgetId = 0;
            if (widgets.committedEdit) {
                widgets.committedEdit = false;
                ++snapshots;
            }
            widgets.column = 0;
            widgets.textEntered = false;
        }
    }

    static ImGuiIO& IO() { return ImGui::GetIO(); }

    // The first item of that label in the window, or with `last` the last one.
    const BK::Editor::DrawnItem& Item(const std::string& window, const std::string& label, bool last = false) {
        const BK::Editor::DrawnItem* item = BK::Editor::ItemRegistry::Find(window, label);
        for (const auto& drawn : BK::Editor::ItemRegistry::Items())
            if (last && drawn.window == window && drawn.label == label)
                item = &drawn;
        if (!item) {
            ADD_FAILURE() << "no item " << label << " in " << window;
            static const BK::Editor::DrawnItem none;
            return none;
        }
        return *item;
    }

    static ImVec2 Centre(const BK::Editor::DrawnItem& item) {
        return ImVec2((item.min.x + item.max.x) * 0.5f, (item.min.y + item.max.y) * 0.5f);
    }

    // Hover, press, release: a button reports the click in the release frame.
    void ClickAt(ImVec2 position) {
        IO().MousePos = position;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        IO().MouseDown[0] = false;
        Frame();
    }
    // The item, after scrolling its window so that it lies inside (a click outside the window's
    // rectangle reaches nothing).
    BK::Editor::DrawnItem Reveal(const std::string& window, const std::string& label, bool last = false) {
        BK::Editor::DrawnItem item = Item(window, label, last);
        ImGuiWindow* host = ImGui::FindWindowByName(window.c_str());
        if (!host)
            return item;
        const float top = host->InnerRect.Min.y;
        const float bottom = host->InnerRect.Max.y;
        if (item.min.y >= top && item.max.y <= bottom)
            return item;
        ImGui::SetScrollY(host, std::max(0.0f, host->Scroll.y + item.min.y - (top + bottom) * 0.5f));
        Frame(2);
        return Item(window, label, last);
    }
    void Click(const std::string& window, const std::string& label) { ClickAt(Centre(Reveal(window, label))); }

    // Press at a point, move to another over four frames, hold for `held` frames, release and
    // draw `after` frames.
    void DragTo(ImVec2 from, ImVec2 to, int held = 0, int after = 1) {
        IO().MousePos = from;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4.0f;
            IO().MousePos = ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            Frame();
        }
        Frame(held);
        IO().MouseDown[0] = false;
        Frame(after);
    }
    void DragBy(ImVec2 from, float dx) { DragTo(from, ImVec2(from.x + dx, from.y)); }

    // A file source window added to the editor, drawn once.
    FileSource& AddFileSource(ImVec2 position, ImVec2 size) {
        auto window = std::make_unique<FileSource>(position, size);
        FileSource& source = *window;
        editor->windows.push_back(std::move(window));
        editor->windowOpenFlags.push_back(true);
        Frame();
        return source;
    }
    // Drags the named file of the file source to a point and releases it there.
    void DropFile(const std::string& name, ImVec2 at) { DragTo(Centre(Item(FileSource::Title, name)), at, 2, 2); }

    // Characters for the active text field, taken in one frame.
    void TypeText(const std::string& text) {
        for (char c : text)
            IO().AddInputCharacter(static_cast<unsigned>(c));
        Frame();
    }

    void PressKey(ImGuiKey key) {
        IO().KeysDown[key] = true;
        Frame();
        IO().KeysDown[key] = false;
        Frame();
    }

    bool WindowDrawn(const std::string& title) const {
        const ImGuiWindow* window = ImGui::FindWindowByName(title.c_str());
        return window && window->Active;
    }

    fs::path folder;
    fs::path previous;
    std::shared_ptr<BKCS::World> world;
    std::shared_ptr<BK::Editor::Editor> editor;
    int snapshots = 0;
};

// Counts deliveries of an event that reach a subscriber after the editor.
template <class T>
struct Counter {
    Counter() {
        EventBus::Subscribe<T>(this, [this](const T*) {
            ++count;
            return false;
        });
    }
    ~Counter() { EventBus::Unsubscribe(this); }
    int count = 0;
};

}  // namespace EditorTest
