// Scene loading, saving, play-mode copy and undo history.
#include "managers/SceneManager.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/EditorHooks.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "managers/FileManager.h"
#include "platform/Path.h"
#include "serialization/Serializer.h"

namespace BK::Manager {

namespace fs = std::filesystem;

namespace {

constexpr const char* SceneExtensions[] = {".scene", ".temp", ".cmdSave"};

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The path without a trailing ".scene", ".temp" or ".cmdSave".
std::string WithoutSceneExtension(const std::string& path) {
    for (const char* extension : SceneExtensions) {
        if (EndsWith(path, extension))
            return path.substr(0, path.size() - std::string(extension).size());
    }
    return path;
}

bool Readable(const std::string& path) {
    return std::ifstream(Platform::NativePath(path)).good();
}

template <class E>
void PublishEvent() {
    E event;
    EventBus::Publish(event);
}

}  // namespace

SceneManager::SceneManager(std::string folder) : sceneFolder(std::move(folder)) {
    nameBuffer.reserve(1024);
}

SceneManager::~SceneManager() {
    EventBus::Unsubscribe(this);
    if (fileManager_) {
        DeleteTempFiles();
        DeleteSnapshotFiles();
    }
}

void SceneManager::Init(std::shared_ptr<BKCS::World> worldPointer, std::shared_ptr<FileManager> files) {
    world = std::move(worldPointer);
    fileManager_ = std::move(files);
    currentName = EngineConfig().StartingScene;
    savedName = currentName;
    DeleteTempFiles();
    DeleteSnapshotFiles();
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) { return OnScenePlay(); });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnSceneStop(); });
    EventBus::Subscribe<LaunchEvent>(this, [this](const LaunchEvent*) { return OnLaunch(); });
    EventBus::Subscribe<SceneChangeEvent>(this,
                                          [this](const SceneChangeEvent* e) { return OnSceneChange(e->sceneName); });
}

std::string SceneManager::ResolvePath(const std::string& name) const {
    std::string path = name.find('\\') == std::string::npos ? sceneFolder + name : name;
    bool hasExtension = false;
    for (const char* extension : SceneExtensions)
        hasExtension = hasExtension || path.find(extension) != std::string::npos;
    if (!hasExtension)
        path += ".scene";
    return path;
}

bool SceneManager::Save(const std::string& name, bool snapshot) {
    // A snapshot path is the name with ".cmdSave" whatever the name holds, so the history
    // always finds the files it wrote.
    const std::string path = snapshot ? WithoutSceneExtension(ResolvePath(name)) + ".cmdSave" : ResolvePath(name);
    Serializer& serializer = Serializer::Instance();
    serializer.SetFile(path);
    const bool saved = serializer.SaveScene();
    const bool editor = EngineConfig().EditorActive;
    if (!saved) {
        if (editor && !snapshot)
            Editor::PushPopUpNotification("File not saved: " + path);
        return false;
    }
    if (editor && !snapshot)
        Editor::PushPopUpNotification("File saved.");
    SceneSavedEvent savedEvent;
    savedEvent.sceneName = name;
    EventBus::Publish(savedEvent);
    // While playing the copy holds the scene from before play: it must survive the save.
    if (!snapshot && !playing)
        MakeTempPath();
    return true;
}

void SceneManager::SaveWithConfirm() {
    const std::string path = ResolvePath(currentName);
    if (Readable(path)) {
        const std::string name = currentName;
        Editor::PushPopUpConfirmation("Overwrite the current scene?", [this, name] { Save(name, false); });
    } else {
        Save(currentName, false);
    }
}

bool SceneManager::Load(std::string& name) {
    const std::string path = ResolvePath(name);
    Serializer& serializer = Serializer::Instance();
    serializer.SetFile(path);
    // The file is read and checked before anything of the running scene is touched.
    if (!serializer.ParseSceneFile()) {
        std::printf("Scene \"%s\" was not loaded; the current scene stays.\n", path.c_str());
        return false;
    }
    if (destroyScripts)
        destroyScripts();
    if (endPhysics)
        endPhysics();
    PublishEvent<SceneResetBBEvent>();
    if (!serializer.ReadParsedScene())
        return false;
    PublishEvent<NewSceneEvent>();
    if (name.find(".cmdSave") == std::string::npos) {
        const auto slash = name.find_last_of('\\');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        const auto extension = name.find(".scene");
        if (extension != std::string::npos)
            name = name.substr(0, extension);
    }
    return true;
}

bool SceneManager::ChangeScene() {
    // A requested change has already put the new name in currentName (the scripts read it).
    const std::string previousName = changeRequested ? nameBeforeChange : currentName;
    std::string name = currentName;
    if (!Load(name)) {
        // Nothing changed: the world, its name, its play copy and its history stay.
        currentName = previousName;
        return false;
    }
    currentName = name;
    if (!playing && !tempPath.empty()) {
        std::error_code ignored;
        fs::remove(Platform::NativePath(ResolvePath(tempPath)), ignored);
    }
    FinishSceneChange();
    return true;
}

void SceneManager::FinishSceneChange() {
    if (!playing)
        savedName = currentName;
    world->SceneLoaded();
    if (!EngineConfig().EditorActive || playing) {
        PublishEvent<ScenePlayEvent>();
    } else {
        PublishEvent<SceneStopEvent>();
        MakeTempPath();
        SaveTemp();
    }
}

void SceneManager::NewScene() {
    if (playing)
        PublishEvent<SceneStopEvent>();  // play ends first, or stopping would bring the old scene back
    PublishEvent<SceneResetBBEvent>();
    world->DestroyAllEntities();
    PublishEvent<GenerateCameras>();
    PublishEvent<NewSceneEvent>();
    PublishEvent<SceneStopEvent>();
    currentName = "default";
    nameBuffer = currentName;
    DeleteSnapshotFiles();
    DeleteTempFiles();
    DeleteSnapshotFiles();
    snapshotIndex = 0;
    snapshotCount = 0;
    TakeSnapshot(true);
}

std::string SceneManager::SnapshotPath(int32_t index) const {
    return sceneFolder + "\\cmdSave\\" + currentName + "_Command" + std::to_string(static_cast<uint32_t>(index)) +
           ".cmdSave";
}

void SceneManager::TakeSnapshot(bool reset) {
    if (reset) {
        DeleteSnapshotFiles();
        snapshotIndex = 0;
        snapshotCount = 0;
    }
    std::error_code error;
    fs::create_directories(Platform::NativePath(sceneFolder + "\\cmdSave"), error);
    const std::string path = SnapshotPath(snapshotIndex);
    if (!Save(WithoutSceneExtension(path), true)) {
        std::printf("Undo step not recorded: snapshot \"%s\" could not be written.\n", path.c_str());
        return;
    }
    lastSnapshotPath = path;
    ++snapshotIndex;
    snapshotCount = snapshotIndex;
    if (snapshotIndex > KeptSnapshots + 1)
        fs::remove(Platform::NativePath(SnapshotPath(snapshotIndex - KeptSnapshots - 1)), error);
}

void SceneManager::Undo() {
    PublishEvent<SceneResetBBEvent>();
    if (snapshotIndex < 2 || snapshotIndex <= snapshotCount - MaxUndoSteps)
        return;
    if (LoadSnapshot(SnapshotPath(snapshotIndex - 2)))
        --snapshotIndex;
}

void SceneManager::Redo() {
    if (snapshotIndex != snapshotCount && LoadSnapshot(SnapshotPath(snapshotIndex)))
        ++snapshotIndex;
}

bool SceneManager::LoadSnapshot(const std::string& path) {
    // Snapshots older than the kept ones are gone; the history ends there.
    if (!Readable(path))
        return false;
    const Entity selected = Editor::GetSelectedEntity();
    std::string name = path;
    if (!Load(name))
        return false;
    lastSnapshotPath = path;
    if (world->IsAlive(selected))
        Editor::SetSelectedEntity(selected);
    return true;
}

void SceneManager::MakeTempPath() {
    tempPath = WithoutSceneExtension(ResolvePath(currentName)) + ".temp";
}

void SceneManager::SaveTemp() {
    if (!EngineConfig().EditorActive)
        return;
    // Emptied first: when the write fails, stopping play finds no older copy to bring back.
    std::ofstream(Platform::NativePath(tempPath), std::ios::trunc);
    Serializer& serializer = Serializer::Instance();
    serializer.SetFile(ResolvePath(tempPath));
    if (!serializer.SaveScene())
        std::printf("The play-mode copy \"%s\" could not be written.\n", tempPath.c_str());
}

void SceneManager::DeleteFilesOfKind(int kind) {
    // The copies are the editor's, under its folder lock: a game in the same folder leaves them.
    if (!fileManager_ || !fileManager_->root || !EngineConfig().EditorActive)
        return;
    // The copies live in the scene folder and its snapshot folder; rescan them so files written
    // during this run are found too.
    for (const char* folderName : {"Scenes", "cmdSave"})
        fileManager_->RefreshFolder(fileManager_->FindFolder(folderName));
    for (const auto& entry : fileManager_->root->CollectFilesOfKind(kind)) {
        if (auto file = entry.lock())
            file->Delete();
    }
}

void SceneManager::DeleteTempFiles() {
    DeleteFilesOfKind(FileKind::Temp);
}

void SceneManager::DeleteSnapshotFiles() {
    DeleteFilesOfKind(FileKind::CmdSave);
}

void SceneManager::SetSaturation() {
    if (setSaturation)
        setSaturation(1.0f);
}

bool SceneManager::OnScenePlay() {
    if (!playing) {
        MakeTempPath();
        SaveTemp();
    }
    playing = true;
    if (confineCursor)
        confineCursor(true);
    SetSaturation();
    return false;
}

bool SceneManager::OnSceneStop() {
    if (playing) {
        PublishEvent<SceneResetBBEvent>();
        Load(tempPath);
    } else {
        DeleteTempFiles();
        DeleteSnapshotFiles();
        snapshotIndex = 0;
        snapshotCount = 0;
        TakeSnapshot(true);
    }
    currentName = savedName;
    playing = false;
    if (confineCursor)
        confineCursor(false);
    SetSaturation();
    return false;
}

bool SceneManager::OnLaunch() {
    // Without its starting scene the engine starts an empty scene under that name, with the
    // history and play state a loaded one gets.
    if (!ChangeScene())
        FinishSceneChange();
    nameBuffer = currentName;
    return true;
}

bool SceneManager::OnSceneChange(const std::string& name) {
    if (!changeRequested)
        nameBeforeChange = currentName;
    changeRequested = true;
    currentName = name;
    return false;
}

}  // namespace BK::Manager
