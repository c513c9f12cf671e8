// Which scene the engine works on, and whole worlds moved between memory and scene files: the
// starting scene at launch, scene changes at the end of a frame, saves, new scenes, the play-mode
// copy (".temp") that stopping play returns to, and the undo history of numbered snapshots
// (".cmdSave"). The copy, the history and the popups only matter in editor mode.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace BKCS {
class World;
}

namespace BK::Manager {

class FileManager;

class SceneManager {
public:
    static constexpr int32_t KeptSnapshots = 19;  // besides snapshot 0
    static constexpr int32_t MaxUndoSteps = 18;

    explicit SceneManager(std::string sceneFolder = "Resources\\Scenes\\");
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Start-up: the world, the starting scene's name, old copies deleted, handlers subscribed.
    void Init(std::shared_ptr<BKCS::World> world, std::shared_ptr<FileManager> fileManager);

    std::string ResolvePath(const std::string& name) const;
    // False (with a message) when the file could not be written, or when saves are refused
    // (sceneNotRestored) and snapshot is false.
    bool Save(const std::string& name, bool snapshot);
    void SaveWithConfirm();
    // Reads a scene and rewrites name to the bare scene name. A missing or broken file leaves
    // the world and the name as they were and returns false.
    bool Load(std::string& name);
    // Loads the scene named by currentName; false (with a message) when it could not be read, and
    // then nothing changed, the name included.
    bool ChangeScene();
    void NewScene();
    // A snapshot whose file cannot be written is kept in memory only.
    void TakeSnapshot(bool reset);
    void Undo();
    void Redo();
    // The play-mode copy: its path follows the current name (no file is touched); SaveTemp
    // writes the world there, in editor mode only, and keeps its text in memory (false when the
    // file could not be written).
    void MakeTempPath();
    bool SaveTemp();
    // The editor's play action, before it announces play: writes the play-mode copy that stopping
    // returns to. False, with a message and a popup, when it could not be written: play must not
    // start then.
    bool SavePlayCopy();
    // Brings the world of the play-mode copy back (stopping play, a script rebuild): from its
    // file, or, when that was not written, is gone, unreadable or broken, from the text kept in
    // memory, saying so. False when neither could be read; saves are then refused.
    bool LoadTemp();
    void DeleteTempFiles();
    void DeleteSnapshotFiles();

    bool OnScenePlay();
    bool OnSceneStop();
    bool OnLaunch();
    bool OnSceneChange(const std::string& name);

    // The path of snapshot `index` of the current scene.
    std::string SnapshotPath(int32_t index) const;

    // What play and stop ask of the window and the post-processing, set by the engine context:
    // confine (true) or release (false) the cursor; set the final image's saturation.
    std::function<void(bool)> confineCursor;
    std::function<void(float)> setSaturation;
    // Ends the scripts of the world before a scene read from a file replaces it (a scene change,
    // stopping play, undo); set by the script host.
    std::function<void()> destroyScripts;
    // Releases every physics actor before a loaded scene replaces the entities.
    std::function<void()> endPhysics;

    std::shared_ptr<BKCS::World> world;
    std::string sceneFolder;
    std::string savedName;
    std::string currentName;
    std::string nameBuffer;
    std::string tempPath;
    std::string lastSnapshotPath;
    int32_t snapshotIndex = 0;
    int32_t snapshotCount = 0;
    bool playing = false;
    bool changeRequested = false;
    std::string nameBeforeChange;  // currentName before the pending change request

    // A copy as it was written: its text, whether its file received it, and whether it holds a
    // world that a failed restore left behind (which stays unsaveable when it is read back).
    struct KeptCopy {
        std::string text;
        bool written = false;
        bool notRestored = false;
    };
    // The play-mode copy and the snapshots of the undo window (by number), read from memory when
    // their files cannot be read back.
    KeptCopy tempCopy;
    std::map<int32_t, KeptCopy> snapshotCopies;
    // The world is what a failed restore left behind (play state, empty or partial): saving it
    // would replace the user's scene, so saves are refused until a scene is loaded.
    bool sceneNotRestored = false;

private:
    enum class LoadResult { Loaded, NotRead, WorldLost };
    bool Save(const std::string& name, bool snapshot, std::string* text);
    // Replaces the world with the scene read from name's path, or from text standing for that
    // file, and rewrites name as Load does. Nothing changes when it cannot be read (NotRead).
    LoadResult ReplaceWorld(std::string& name, const std::string* text);
    // The file at name's path when it was written and still reads, else the kept text.
    bool LoadCopy(std::string& name, const KeptCopy* copy, const char* what);
    void DeleteFilesOfKind(int kind);
    // Loads undo snapshot `index`, keeping the editor's selection when its entity still exists.
    bool LoadSnapshot(int32_t index);
    void SetSaturation();
    // After a scene change: the saved name, the systems told, and play or the editor's copy.
    void FinishSceneChange();

    std::shared_ptr<FileManager> fileManager_;
    bool playCopySaved_ = false;  // SavePlayCopy wrote the copy the next play starts from
};

}  // namespace BK::Manager
