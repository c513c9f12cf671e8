// The scene and prefab file window.
#include "editor/windows/EditorSceneManager.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "components/PrefabComponent.h"
#include "core/EditorHooks.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "editor/core/Editor.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/Inspector.h"
#include "engine/GameWindow.h"
#include "events/EditorEvents.h"
#include "managers/FileManager.h"
#include "managers/SceneManager.h"
#include "platform/GuardedFile.h"
#include "platform/Path.h"
#include "reflection/TypeId.h"
#include "serialization/Serializer.h"

namespace BK::Editor {

namespace {

// Draws the window each frame and turns its buttons, Enter presses and file drops into calls on
// the scene manager, the serializer and the event bus. A scene name is checked against the
// resource folder in LoadScene, once the question is answered; a prefab name is checked before
// LoadPrefab or SavePrefab gets it. Confirmed actions run later through callbacks, so they look up
// the scene manager or test the entity again. The scene name being edited belongs to the scene
// manager, the prefab name to a process-wide string.
constexpr const char* LoadQuestion = "Load a new file?";
constexpr const char* NoPrefabName = "Please enter prefab name.";

Manager::SceneManager* Scenes() {
    return Engine::GameWindow::Instance()->GetSceneManager();
}

// Asked without opening: a pipe in the scene folder must not hold the editor up.
bool Readable(const std::string& path) {
    return Platform::IsReadableRegularFile(Platform::NativePath(path));
}

const std::string& PrefabNotLoaded() {
    static const std::string message = "Prefab did not load.\nPlease check prefab name.";
    return message;
}

}  // namespace

EditorSceneManager::EditorSceneManager(bool open, Editor& editor) : ImGuiWindows(open), editor_(editor) {}

std::string& EditorSceneManager::PrefabName() {
    static std::string name = [] {
        std::string text;
        text.reserve(TextBufferSize);
        return text;
    }();
    return name;
}

bool& EditorSceneManager::RecompileOnRefocus() {
    static bool enabled = true;
    return enabled;
}

// Splits the path and tests each component by itself, so one bad component anywhere refuses the
// whole path. Resources\Prefabs\Door.prefab passes; Resources\..\Door.prefab fails at its second
// component.
bool EditorSceneManager::IsResourcePath(const std::string& path) {
    const std::vector<std::string> elements = Platform::PathElements(path);
    if (!std::all_of(elements.begin(), elements.end(), Platform::IsSafeFileName))
        return false;
    // The path helper matches folders case-insensitively: any spelling reaches the one folder.
    std::string first = elements.front();
    std::transform(first.begin(), first.end(), first.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return first == "resources";
}

bool EditorSceneManager::CheckPath(const std::string& path) {
    if (IsResourcePath(path))
        return true;
    editor_.PushPopUpNotification("Not a path inside the Resources folder:\n" + path);
    return false;
}

// [SECTION] One frame

void EditorSceneManager::Update(std::shared_ptr<BKCS::World>& world) {
    using namespace EditorWidgets;
    ImGui::Begin(Windows::EditorSceneManager.title, &open, 0);
    Layout(EndRow);

    Manager::SceneManager* scenes = Scenes();
    // Stands in for the name buffer while there is no scene manager, so the field can still be
    // drawn. It is static because the reference below needs a string that outlives the frame.
    static std::string noSceneManager;
    std::string& sceneName = scenes ? scenes->nameBuffer : noSceneManager;

    if (Button("Create New Scene", "New Scene", EndRow) && scenes)
        scenes->NewScene();

    // The field has to be drawn first: its call sets textEntered. Leaving the field without Enter
    // therefore asks nothing.
    if (InputTextDrop("FileName", sceneName) && WidgetFrame().textEntered && scenes)
        AskToLoadScene();

    if (Button("Load Scene", "Load", EndRow) && scenes)
        AskToLoadScene();

    // The same action as Ctrl+S.
    if (Button("Save Scene", "Save", EndRow) && scenes)
        editor_.OnSaveKey();

    Checkbox("Create default scene \nif scene missing?", &createDefaultScene, EndRow);
    SectionSeparator();

    // Shared by the drop and the button below, so either way of loading reports a failure through
    // the one notification. A path refused by CheckPath leaves attempted false, as it has already
    // been reported.
    bool attempted = false;
    bool loaded = false;
    PrefabInputTextDrop("Prefab", attempted, loaded);

    std::string& prefabName = PrefabName();
    if (Button("Load Prefab", "LoadPrefab", EndRow)) {
        if (prefabName.empty()) {
            editor_.PushPopUpNotification(NoPrefabName);
        } else {
            // Resolved on a copy, so the field keeps the short name the user typed.
            std::string path = prefabName;
            ResolvePrefabPath(path);
            if (CheckPath(path)) {
                attempted = true;
                loaded = LoadPrefab(path);
            }
        }
    }
    if (attempted && !loaded)
        editor_.PushPopUpNotification(PrefabNotLoaded());

    if (Button("Save Prefab", "SavePrefab", EndRow)) {
        // An empty name would write the file ".prefab".
        if (prefabName.empty()) {
            editor_.PushPopUpNotification(NoPrefabName);
        } else {
            std::string path = prefabName;
            ResolvePrefabPath(path);
            if (CheckPath(path))
                SavePrefab(path, world);
        }
    }
    SectionSeparator();

    bool& recompile = RecompileOnRefocus();
    const bool wasRecompiling = recompile;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.7f, 0.7f, 1.0f));
    Checkbox("Recompile on \nEngine Refocus", &recompile, EndRow);
    if (Button("Recompile Mono", "Recompile", EndRow)) {
        ForceRecompile event;
        EventBus::Publish(event);
    }
    ImGui::PopStyleColor(1);
    // Published only in the frame the checkbox changes the value, not on every frame it is drawn.
    if (recompile != wasRecompiling) {
        RecompileFocus event;
        event.enabled = recompile;
        EventBus::Publish(event);
    }

    SectionSeparator();
    // A dropped path assigned to the name can leave it with a smaller capacity; this restores the
    // room the field needs in the next frame.
    prefabName.reserve(TextBufferSize);
    ImGui::End();
}

// [SECTION] Name fields and drops

template <class OnDrop>
bool EditorSceneManager::FileField(const std::string& label, std::string& text, OnDrop&& onDrop) {
    WidgetFrameValues& frame = WidgetFrame();
    const std::string id = EditorWidgets::BeginField(label);

    // The field edits the string's own bytes: give it the whole buffer, zero-filled past the
    // text, and cut it back to its zero-terminated content afterwards so that nobody else ever
    // sees the padding.
    text.resize(TextBufferSize, '\0');
    // Resizing cuts a longer text to 1024 bytes without a terminator; this zero guarantees one, so
    // strlen below stops inside the buffer. "Door" grows to 1024 bytes here and returns to 4
    // afterwards.
    text[TextBufferSize - 1] = '\0';
    // With EnterReturnsTrue the result means that Enter was pressed, not that the text changed. It
    // goes into the shared widget frame because the return value of this method reports leaving
    // the field.
    frame.textEntered = ImGui::InputText(id.c_str(), text.data(), TextBufferSize, ImGuiInputTextFlags_EnterReturnsTrue);
    text.resize(std::strlen(text.c_str()));
    const bool left = EditorWidgets::TrackTextFocus();
    ItemRegistry::Record(label);

    // The drop target attaches to the last item drawn, so no other widget may come between the
    // text field and this call. The callback may replace the very string being edited, which is
    // why it runs after the text was cut back.
    if (ImGui::BeginDragDropTarget()) {
        if (const Manager::BaseFileObject* file = Inspector::DroppedFile(ImGui::AcceptDragDropPayload("File", 0)))
            onDrop(*file);
        ImGui::EndDragDropTarget();
    }
    EditorWidgets::TrackCommittedEdit();
    EditorWidgets::Layout(EditorWidgets::EndRow);
    return left;
}

bool EditorSceneManager::InputTextDrop(const std::string& label, std::string& text) {
    return FileField(label, text, [this](const Manager::BaseFileObject& file) { OnSceneDrop(file); });
}

bool EditorSceneManager::PrefabInputTextDrop(const std::string& label, bool& attempted, bool& loaded) {
    return FileField(label, PrefabName(),
                     [&](const Manager::BaseFileObject& file) { OnPrefabDrop(file, attempted, loaded); });
}

void EditorSceneManager::OnSceneDrop(const Manager::BaseFileObject& file) {
    Manager::SceneManager* scenes = Scenes();
    if (!scenes || file.relativePath.find(".scene") == std::string::npos)
        return;
    // Keeps at most 1023 characters, leaving the last byte of the field's buffer for the
    // terminator. The name is set before the question because LoadScene reads it from there.
    scenes->nameBuffer = file.relativePath.substr(0, TextBufferSize - 1);
    AskToLoadScene();
}

void EditorSceneManager::OnPrefabDrop(const Manager::BaseFileObject& file, bool& attempted, bool& loaded) {
    const std::string& path = file.relativePath;
    // The extension is looked for anywhere in the path, not only at its end. Other files are
    // ignored silently, while a prefab outside the resource folder gets CheckPath's notification.
    if (path.find(".prefab") == std::string::npos || !CheckPath(path))
        return;
    attempted = true;
    loaded = LoadPrefab(path);
    PrefabName() = path.substr(0, TextBufferSize - 1);
}

// [SECTION] Scene and prefab files

void EditorSceneManager::AskToLoadScene() {
    // The answer loads whatever name the field holds then: a second question would load it twice.
    if (!editor_.popUps || !IsPending(*editor_.popUps, LoadQuestion))
        editor_.PushPopUpConfirmation(LoadQuestion, [this] { LoadScene(); });
}

// Resolves and checks the name before touching currentName, so a refused path leaves the current
// scene as it is. An unreadable file leads to a new scene or just a notification, depending on
// createDefaultScene; only a readable one reaches ChangeScene.
void EditorSceneManager::LoadScene() {
    Manager::SceneManager* scenes = Scenes();
    if (!scenes)
        return;
    const std::string name = scenes->nameBuffer;
    const std::string path = scenes->ResolvePath(name);
    if (!CheckPath(path))
        return;
    if (!Readable(path)) {
        if (createDefaultScene) {
            scenes->NewScene();
            editor_.PushPopUpNotification("File does not exist. \nDefault file generated.");
        } else {
            editor_.PushPopUpNotification("File does not exist.");
        }
        return;
    }
    scenes->currentName = name;
    scenes->ChangeScene();
}

// Adds only what is missing: Resources\Doors\Oak just gains the extension and becomes
// Resources\Doors\Oak.prefab. Callers still have to run CheckPath on the result, since a name may
// contain "..".
void EditorSceneManager::ResolvePrefabPath(std::string& name) {
    if (name.find("Resources\\") == std::string::npos)
        name = "Resources\\Prefabs\\" + name;
    if (name.find(".prefab") == std::string::npos)
        name += ".prefab";
}

bool EditorSceneManager::LoadPrefab(const std::string& path) {
    Serializer& serializer = Serializer::Instance();
    serializer.SetFile(path);
    return serializer.LoadPrefab() != NoEntity;
}

// Does nothing without a living selected entity. A new file is written at once, an existing one
// only after the confirmation.
void EditorSceneManager::SavePrefab(const std::string& path, const std::shared_ptr<BKCS::World>& world) {
    const Entity entity = editor_.selectedEntity;
    if (entity == NoEntity || !world || !world->IsAlive(entity))
        return;
    if (!Readable(path)) {
        WritePrefab(path, *world, entity);
        return;
    }
    // The answer comes in a later frame: the entity and path are the ones of this press.
    std::weak_ptr<BKCS::World> weakWorld = world;
    // The weak pointer keeps a waiting question from holding the world alive; if the world is gone
    // by the time of the answer, nothing is written.
    editor_.PushPopUpConfirmation("Overwrite the existing prefab?", [this, path, weakWorld, entity] {
        if (const auto target = weakWorld.lock())
            WritePrefab(path, *target, entity);
    });
}

void EditorSceneManager::WritePrefab(const std::string& path, BKCS::World& world, Entity entity) {
    // Tested again because the entity may have been destroyed while the overwrite question was
    // waiting.
    if (!world.IsAlive(entity))
        return;
    const auto prefabIndex = static_cast<uint32_t>(Reflection::TypeIdOf(path));
    // An existing component is updated in place, otherwise one is added. This comes before
    // SavePrefab so that the entity already carries its new path when it is serialized.
    if (auto [prefab, found] = world.TryGetComponent<Component::PrefabComponent>(entity); found) {
        prefab->prefabPath = path;
        prefab->prefabIndex = prefabIndex;
    } else {
        Component::PrefabComponent component;
        component.prefabPath = path;
        component.prefabIndex = prefabIndex;
        world.AddComponent<Component::PrefabComponent>(entity, component);
    }
    Serializer& serializer = Serializer::Instance();
    serializer.SetFile(path);
    if (!serializer.SavePrefab(entity))
        editor_.PushPopUpNotification("Prefab not saved: " + path);
}

}  // namespace BK::Editor
