// Scene loading, saving, play-mode copy and undo history. The copies' texts stay in memory as
// they were written, so that a copy whose file cannot be read back still restores the scene.
#include "managers/SceneManager.h"

#include <cstdio>
#include <filesystem>

#include "core/EditorHooks.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "managers/FileManager.h"
#include "platform/AtomicFile.h"
#include "platform/GameFolder.h"
#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "platform/Path.h"
#include "serialization/Serializer.h"

namespace BK::Manager {

namespace fs = std::filesystem;

namespace {

constexpr const char* SceneExtensions[] = {".scene", ".temp", ".cmdSave"};

// The name of the empty scene that stands when none is loaded.
constexpr const char* DefaultSceneName = "default";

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

// Asked without opening: a pipe in the scene folder must not hold the editor up.
bool Readable(const std::string& path) {
    return Platform::IsReadableRegularFile(Platform::NativePath(path));
}

// Removes a copy the scene manager wrote, unless its path leads out of the game folder.
void RemoveCopy(const std::string& storedPath) {
    const std::string native = Platform::NativePath(storedPath);
    std::error_code ignored;
    if (!Platform::RefusedOutside(native, "removed"))
        fs::remove(native, ignored);
}

template <class E>
void PublishEvent() {
    E event;
    EventBus::Publish(event);
}

// A message for the terminal and, in the editor, a popup.
void Tell(const std::string& message) {
    Platform::Log(Platform::LogLevel::Error, "%s\n", message.c_str());
    if (EngineConfig().EditorActive)
        Editor::PushPopUpNotification(message);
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
    return Save(name, snapshot, nullptr);
}

bool SceneManager::Save(const std::string& name, bool snapshot, std::string* text) {
    if (!snapshot && sceneNotRestored) {
        Tell(
            "Not saved: the scene could not be restored, so the world may be incomplete. Load a scene before "
            "saving.");
        return false;
    }
    // A snapshot path is the name with ".cmdSave" whatever the name holds, so the history
    // always finds the files it wrote.
    const std::string path = snapshot ? WithoutSceneExtension(ResolvePath(name)) + ".cmdSave" : ResolvePath(name);
    if (!Platform::StaysInside(path)) {
        Platform::Log(Platform::LogLevel::Error, "Scene \"%s\" was not saved: its path leaves the game folder.\n",
                      path.c_str());
        return false;
    }
    Serializer& serializer = Serializer::Instance();
    serializer.SetFile(path);
    const bool saved = serializer.SaveScene(text);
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
    if (!sceneNotRestored && Readable(path)) {
        const std::string name = currentName;
        Editor::PushPopUpConfirmation("Overwrite the current scene?", [this, name] { Save(name, false); });
    } else {
        Save(currentName, false);
    }
}

bool SceneManager::Load(std::string& name) {
    // The name comes from the configuration, a script or a board.
    if (!Platform::StaysInside(ResolvePath(name))) {
        Platform::Log(Platform::LogLevel::Error,
                      "Scene \"%s\" was not loaded: its path leaves the game folder; the current scene stays.\n",
                      ResolvePath(name).c_str());
        return false;
    }
    const LoadResult result = ReplaceWorld(name, nullptr);
    if (result == LoadResult::NotRead)
        Platform::Log(Platform::LogLevel::Error, "Scene \"%s\" was not loaded; the current scene stays.\n",
                      ResolvePath(name).c_str());
    return result == LoadResult::Loaded;
}

SceneManager::LoadResult SceneManager::ReplaceWorld(std::string& name, const std::string* text) {
    const std::string path = ResolvePath(name);
    Serializer& serializer = Serializer::Instance();
    serializer.SetFile(path);
    // The scene is read and checked before anything of the running scene is touched.
    if (!(text ? serializer.ParseSceneText(*text) : serializer.ParseSceneFile()))
        return LoadResult::NotRead;
    if (destroyScripts)
        destroyScripts();
    if (endPhysics)
        endPhysics();
    PublishEvent<SceneResetBBEvent>();
    if (!serializer.ReadParsedScene()) {
        sceneNotRestored = true;
        Platform::Log(Platform::LogLevel::Error,
                      "Scene \"%s\" could not be rebuilt; saving is refused until a scene is loaded.\n", path.c_str());
        return LoadResult::WorldLost;
    }
    sceneNotRestored = false;
    PublishEvent<NewSceneEvent>();
    if (name.find(".cmdSave") == std::string::npos) {
        const auto slash = name.find_last_of('\\');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        const auto extension = name.find(".scene");
        if (extension != std::string::npos)
            name = name.substr(0, extension);
    }
    return LoadResult::Loaded;
}

bool SceneManager::LoadCopy(std::string& name, const KeptCopy* copy, const char* what) {
    const std::string path = ResolvePath(name);
    // A copy whose write failed may have left an older file behind: only its text is current.
    if ((!copy || copy->written) && Readable(path) && ReplaceWorld(name, nullptr) == LoadResult::Loaded) {
        sceneNotRestored = copy && copy->notRestored;
        return true;
    }
    if (!copy || copy->text.empty() || ReplaceWorld(name, &copy->text) != LoadResult::Loaded)
        return false;
    sceneNotRestored = copy->notRestored;
    Platform::Log(Platform::LogLevel::Error,
                  "The %s \"%s\" could not be %s; the scene was restored from the copy kept in memory.\n", what,
                  path.c_str(), copy->written ? "read back" : "written");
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
    if (!playing && !tempPath.empty())
        RemoveCopy(ResolvePath(tempPath));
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
    sceneNotRestored = false;  // an empty scene replaces whatever a failed restore left
    PublishEvent<GenerateCameras>();
    PublishEvent<NewSceneEvent>();
    PublishEvent<SceneStopEvent>();
    currentName = DefaultSceneName;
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
    // What a failed restore left behind is no state to return to.
    if (sceneNotRestored)
        return;
    std::error_code error;
    if (const std::string folder = Platform::NativePath(sceneFolder + "\\cmdSave"); !Platform::LeavesGameFolder(folder))
        fs::create_directories(folder, error);
    const std::string path = SnapshotPath(snapshotIndex);
    KeptCopy copy;
    copy.written = Save(WithoutSceneExtension(path), true, &copy.text);
    if (copy.text.empty()) {
        Platform::Log(Platform::LogLevel::Error, "Undo step not recorded: snapshot \"%s\" could not be written.\n",
                      path.c_str());
        return;
    }
    if (!copy.written)
        Platform::Log(Platform::LogLevel::Error,
                      "Undo snapshot \"%s\" could not be written; the step is kept in memory.\n", path.c_str());
    snapshotCopies.erase(snapshotCopies.upper_bound(snapshotIndex), snapshotCopies.end());  // the redo steps
    snapshotCopies[snapshotIndex] = std::move(copy);
    lastSnapshotPath = path;
    ++snapshotIndex;
    snapshotCount = snapshotIndex;
    if (snapshotIndex > KeptSnapshots + 1)
        RemoveCopy(SnapshotPath(snapshotIndex - KeptSnapshots - 1));
    // Memory keeps only the snapshots that undo can still reach.
    snapshotCopies.erase(snapshotCopies.begin(), snapshotCopies.lower_bound(snapshotIndex - 1 - MaxUndoSteps));
}

void SceneManager::Undo() {
    PublishEvent<SceneResetBBEvent>();
    if (snapshotIndex < 2 || snapshotIndex <= snapshotCount - MaxUndoSteps)
        return;
    if (LoadSnapshot(snapshotIndex - 2))
        --snapshotIndex;
}

void SceneManager::Redo() {
    if (snapshotIndex != snapshotCount && LoadSnapshot(snapshotIndex))
        ++snapshotIndex;
}

bool SceneManager::LoadSnapshot(int32_t index) {
    // Snapshots older than the kept ones are gone, from disk and memory; the history ends there.
    const std::string path = SnapshotPath(index);
    const auto kept = snapshotCopies.find(index);
    const Entity selected = Editor::GetSelectedEntity();
    std::string name = path;
    if (!LoadCopy(name, kept == snapshotCopies.end() ? nullptr : &kept->second, "undo snapshot"))
        return false;
    lastSnapshotPath = path;
    if (world->IsAlive(selected))
        Editor::SetSelectedEntity(selected);
    return true;
}

void SceneManager::MakeTempPath() {
    tempPath = WithoutSceneExtension(ResolvePath(currentName)) + ".temp";
}

bool SceneManager::SaveTemp() {
    if (!EngineConfig().EditorActive)
        return true;
    if (!Platform::StaysInside(tempPath)) {
        Platform::Log(Platform::LogLevel::Error,
                      "The play-mode copy \"%s\" was not written: its path leaves the game folder.\n",
                      tempPath.c_str());
        tempCopy.text.clear();
        tempCopy.written = false;
        return false;
    }
    // Emptied first: when the write fails, no older copy is left to be taken for this one.
    Platform::ReplaceFile(Platform::NativePath(tempPath), "");
    Serializer& serializer = Serializer::Instance();
    serializer.SetFile(ResolvePath(tempPath));
    tempCopy.text.clear();
    tempCopy.notRestored = sceneNotRestored;
    tempCopy.written = serializer.SaveScene(&tempCopy.text);
    if (!tempCopy.written)
        Platform::Log(Platform::LogLevel::Error, "The play-mode copy \"%s\" could not be written.\n", tempPath.c_str());
    return tempCopy.written;
}

bool SceneManager::SavePlayCopy() {
    if (playing)
        return true;
    MakeTempPath();
    playCopySaved_ = SaveTemp();
    if (!playCopySaved_)
        Tell("Play was refused: the play-mode copy \"" + tempPath + "\" could not be written.");
    return playCopySaved_;
}

bool SceneManager::LoadTemp() {
    std::string name = tempPath;
    if (LoadCopy(name, &tempCopy, "play-mode copy"))
        return true;
    sceneNotRestored = true;
    Tell("The scene could not be restored from its play-mode copy \"" + tempPath +
         "\" or from memory; saving is refused until a scene is loaded.");
    return false;
}

void SceneManager::DeleteFilesOfKind(int kind) {
    // The copies are the editor's, under its folder lock: a game in the same folder leaves them.
    if (!fileManager_ || !fileManager_->root || !EngineConfig().EditorActive)
        return;
    // The copies live in the scene folder and its snapshot folder; rescan them so files written
    // during this run are found too.
    for (const char* folderName : {"Scenes", "cmdSave"}) {
        try {
            fileManager_->RefreshFolder(fileManager_->FindFolder(folderName));
        } catch (const fs::filesystem_error& error) {
            // A folder that became a file or cannot be read: its copies stay, the editor goes on.
            Platform::Log(Platform::LogLevel::Error, "The scene copies in \"%s\" were not deleted: %s.\n",
                          error.path1().c_str(), error.code().message().c_str());
        }
    }
    for (const auto& entry : fileManager_->root->CollectFilesOfKind(kind)) {
        if (auto file = entry.lock())
            file->Delete();
    }
}

void SceneManager::DeleteTempFiles() {
    tempCopy = {};
    DeleteFilesOfKind(FileKind::Temp);
}

void SceneManager::DeleteSnapshotFiles() {
    snapshotCopies.clear();
    DeleteFilesOfKind(FileKind::CmdSave);
}

void SceneManager::SetSaturation() {
    if (setSaturation)
        setSaturation(1.0f);
}

bool SceneManager::OnScenePlay() {
    if (!playing && !playCopySaved_) {
        MakeTempPath();
        SaveTemp();
    }
    playCopySaved_ = false;
    playing = true;
    if (confineCursor)
        confineCursor(true);
    SetSaturation();
    return false;
}

bool SceneManager::OnSceneStop() {
    if (playing) {
        PublishEvent<SceneResetBBEvent>();
        LoadTemp();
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
    // history and play state a loaded one gets. No starting scene (none named, or one the
    // configuration refused) leaves the default scene: no other file is loaded in its place.
    if (currentName.empty()) {
        currentName = DefaultSceneName;
        FinishSceneChange();
    } else if (!ChangeScene()) {
        FinishSceneChange();
    }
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
