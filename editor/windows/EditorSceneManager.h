// The "EditorSceneManager" window: a new scene, scene files loaded (after "Load a new file?") and
// saved under the scene manager's editable name, a prefab loaded into the scene or the selected
// entity saved as one, and the script rebuild controls (ForceRecompile, RecompileFocus). Both name
// fields take a "File" dropped from the asset browser. Names typed by the user become paths only
// when they stay inside the resource folder. Depends on Dear ImGui, the scene manager and the
// serializer.
#pragma once

#include <string>

#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

struct ImGuiPayload;

namespace BK::Manager {
class BaseFileObject;
}

namespace BK::Editor {

class Editor;

class EditorSceneManager : public ImGuiWindows {
public:
    // Both name fields edit 1024 bytes: at most 1023 characters.
    static constexpr int TextBufferSize = 1024;

    EditorSceneManager(bool open, Editor& editor);

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::EditorSceneManager.name; }

    // The "FileName" field over text; true in the frame the field is left.
    bool InputTextDrop(const std::string& label, std::string& text);
    // The "Prefab" field over PrefabName(); a dropped prefab is loaded at once.
    bool PrefabInputTextDrop(const std::string& label, bool& attempted, bool& loaded);
    void OnSceneDrop(const Manager::BaseFileObject& file);
    void OnPrefabDrop(const Manager::BaseFileObject& file, bool& attempted, bool& loaded);
    // Queues "Load a new file?" unless that question is still waiting for its answer.
    void AskToLoadScene();
    // The action of "Load a new file?": the scene named by the scene manager's editable name.
    void LoadScene();
    // Door gives Resources\Prefabs\Door.prefab; a name holding "Resources\" keeps its folder.
    static void ResolvePrefabPath(std::string& name);
    // Attaches the path to the selected entity and writes its prefab file, asking first when the
    // file exists.
    void SavePrefab(const std::string& path, const std::shared_ptr<BKCS::World>& world);

    // A relative path whose first folder is "Resources" and which has no empty, "." or ".."
    // component; separators may be '\' or '/'.
    static bool IsResourcePath(const std::string& path);

    // Process-wide state of the window.
    static std::string& PrefabName();
    static bool& RecompileOnRefocus();

    bool createDefaultScene = true;

private:
    // The labelled text field with its "File" drop target; `onDrop` gets the dropped entry.
    template <class OnDrop>
    bool FileField(const std::string& label, std::string& text, OnDrop&& onDrop);
    // False, with a notification, when path leaves the resource folder.
    bool CheckPath(const std::string& path);
    // Loads the prefab at path into the scene; true when it gave an entity.
    static bool LoadPrefab(const std::string& path);
    void WritePrefab(const std::string& path, BKCS::World& world, unsigned long long entity);

    Editor& editor_;
};

}  // namespace BK::Editor
