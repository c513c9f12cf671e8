// The in-memory tree of the resource folder that the asset browser shows and other parts look
// files up in: folders with their sub-folders and files, each file with its name, size, paths and
// a kind by extension. Paths are kept in the engine's stored spelling (backslash separators below
// the root); every file-system call goes through the native path of the entry as it was listed.
// Depends on platform/Path.h and std::filesystem. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace BK::Manager {

// File kinds by extension (exact, case-sensitive): ".jpg" 0 ... ".cmdSave" 11, any other 12.
namespace FileKind {
constexpr int Jpg = 0;
constexpr int Png = 1;
constexpr int Wav = 2;
constexpr int Mp3 = 3;
constexpr int Txt = 4;
constexpr int Cpp = 5;
constexpr int H = 6;
constexpr int Dds = 7;
constexpr int Bkt = 8;
constexpr int Scene = 9;
constexpr int Temp = 10;
constexpr int CmdSave = 11;
constexpr int Other = 12;
}  // namespace FileKind

// The kind of an extension as the standard file-system library takes it from a file name
// (".png" from "a.png", none from ".png"); Other when it is none of the eleven.
int FileKindOfName(const std::string& fileName);

class IFileObject {
public:
    virtual const std::string& GetName() const = 0;
    // Hands the file to the program the desktop associates with it; errors are ignored.
    virtual void Open() = 0;
    // Whether the file is on disk; a query error other than absence throws filesystem_error "exists".
    virtual bool Exists() const = 0;
    virtual bool IsKind(int kind) const = 0;
    // Changes the entry's name only; the file on disk is not renamed.
    virtual void SetName(const char* name) = 0;
    // Re-reads size, paths, name and kind; an error ends it silently with the rest unchanged.
    virtual void Refresh() = 0;
    // Removes the file this entry was listed from (its exact path); true when it was removed.
    // A path whose links lead out of the game folder is refused with a message. The entry stays
    // in its folder until the folder is refreshed.
    virtual bool Delete() = 0;
    virtual ~IFileObject() = default;
};

class BaseFileObject : public IFileObject {
public:
    // fullPath in stored spelling; nativePath is where the listing found it (derived from
    // fullPath when empty). The entry is refreshed at once.
    explicit BaseFileObject(const std::string& fullPath, const std::string& nativePath = {});

    const std::string& GetName() const override { return name; }
    void Open() override;
    bool Exists() const override;
    bool IsKind(int value) const override { return kind == value; }
    void SetName(const char* newName) override { name = newName ? newName : ""; }
    void Refresh() override;
    bool Delete() override;

    int kind = FileKind::Other;
    uint64_t size = 0;
    std::string name;          // text after the last separator of path
    std::string fullPath;      // the path the entry was made from
    std::string path;          // fullPath as refreshed
    std::string relativePath;  // relative to the working directory, backslash separators
    std::string nativePath;    // the exact file-system path of the listed file
};

class FileManager {
public:
    struct Folder {
        // Every file of this folder and of all folders below it whose kind is `kind`.
        std::vector<std::weak_ptr<BaseFileObject>> CollectFilesOfKind(int kind) const;
        // The last component of path.
        std::string GetName() const;

        std::string path;        // stored spelling
        std::string nativePath;  // exact file-system path
        std::vector<std::shared_ptr<Folder>> subFolders;
        std::vector<std::shared_ptr<BaseFileObject>> files;
        std::weak_ptr<Folder> parent;
    };

    // Builds the whole tree below rootPath (stored spelling, e.g. working directory + "\" +
    // "Resources"). A root that cannot be listed throws std::filesystem::filesystem_error. A
    // folder (the root too) whose links lead out of the game folder is listed but left empty.
    explicit FileManager(const std::string& rootPath);
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // First file named exactly `name`, depth first, a folder's own files before its sub-folders.
    std::weak_ptr<BaseFileObject> FindFile(const char* name) const;
    // First folder below the root whose last path component is exactly `name`, pre-order.
    std::weak_ptr<Folder> FindFolder(const char* name) const;

    // Makes the sub-folder `name` of the current folder current; "..\" leaves the folder. A
    // name that no sub-folder has changes nothing. Returns the current folder.
    std::weak_ptr<Folder> EnterFolder(const char* name);
    // Goes up one level and refreshes the folder reached; nothing at the root.
    void LeaveFolder();

    // Copies the file into the current folder under its own name, never overwriting. A failure
    // (the name taken, an unreadable source, a name that is no plain file name, a current folder
    // whose links lead out of the game folder) throws std::filesystem::filesystem_error
    // "copy_file". The tree is not refreshed.
    void CopyFileIn(const std::string& sourcePath);

    // Re-reads the folder's files (its sub-folders stay), then recounts the current folder.
    void RefreshFolder(const std::weak_ptr<Folder>& folder);

    // Deletes the file of this entry (by its exact path, never by a name looked up again),
    // then refreshes the current folder. False when the entry is gone or nothing was removed.
    bool DeleteFile(const std::weak_ptr<BaseFileObject>& entry);

    // itemCount = files plus sub-folders of the current folder.
    void CountItems();

    std::string rootPath;
    std::string currentPath;
    std::string currentRelativePath = ".\\";
    std::shared_ptr<Folder> root;
    std::weak_ptr<Folder> current;
    uint64_t depth = 1;
    uint64_t itemCount = 0;

private:
    void ScanFolder(const std::shared_ptr<Folder>& folder, bool oneLevel, std::vector<std::string>& ancestors);
};

}  // namespace BK::Manager
