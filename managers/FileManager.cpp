// The resource-folder tree: scanning, look-ups, browsing, copying in and deleting file entries.
// Listings are sorted by name (case-insensitively, as Windows lists them) so the tree's order
// does not depend on the file system. Depends on platform/Path.h, platform/GameFolder.h,
// std::filesystem and POSIX posix_spawn for opening files with the desktop's program.
#include "managers/FileManager.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/GameFolder.h"
#include "platform/Path.h"

extern char** environ;

namespace BK::Manager {
namespace {

namespace fs = std::filesystem;

// The index of an extension is its FileKind value, so the order must match that list: ".dds"
// stands at index 7, which is FileKind::Dds. FileKindOfName reads exactly FileKind::Other entries,
// so a new kind needs a row here and a higher Other.
constexpr const char* KindExtensions[] = {".jpg", ".png", ".wav", ".mp3",   ".txt",  ".cpp",
                                          ".h",   ".dds", ".bkt", ".scene", ".temp", ".cmdSave"};

// The text after the last separator; the whole text when it has none.
std::string LastComponent(const std::string& path) {
    // Both separators count because CopyFileIn passes paths as its caller spelled them:
    // "art/new\rock.png" gives "rock.png". A path that ends in a separator gives an empty name.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The text before the last backslash; unchanged when it has none.
std::string BeforeLastBackslash(const std::string& path) {
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(0, cut);
}

void AppendStoredComponent(std::string& path, const std::string& name) {
    // The check avoids a doubled separator when the path already ends in one: ".\" plus "Tex"
    // becomes ".\Tex", and so does "." plus "Tex".
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += name;
}

std::string JoinNative(const std::string& directory, const std::string& name) {
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + '/' + name;
}

std::string ToStoredSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Changes only A to Z, whatever the locale, so the bytes of non-ASCII names pass through
// unchanged.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names ignoring ASCII case, as Windows lists them; names that differ only in case by bytes.
bool ListingOrder(const std::string& a, const std::string& b) {
    // "a.png" sorts before "B.png", and "rock" before "rock2" because the shorter name wins when
    // the common part is equal. The final byte comparison puts "A.png" before "a.png", so two
    // different names never tie and the sorted order is fully determined.
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Resolves links so that two routes to one folder compare equal. Empty means the path could not be
// resolved, and ScanFolder must not treat that as a match.
std::string CanonicalOrEmpty(const std::string& nativePath) {
    std::error_code error;
    const fs::path canonical = fs::canonical(nativePath, error);
    return error ? std::string() : canonical.string();
}

std::shared_ptr<BaseFileObject> FindFileIn(const FileManager::Folder& folder, const std::string& name) {
    for (const auto& file : folder.files) {
        if (file->name == name)
            return file;
    }
    for (const auto& sub : folder.subFolders) {
        if (auto found = FindFileIn(*sub, name))
            return found;
    }
    return nullptr;
}

std::shared_ptr<FileManager::Folder> FindFolderIn(const FileManager::Folder& folder, const std::string& name) {
    for (const auto& sub : folder.subFolders) {
        // The name is tested before descending, so a folder wins over its own descendants, but a
        // match deep inside an earlier sibling wins over a later sibling.
        if (sub->GetName() == name)
            return sub;
        if (auto found = FindFolderIn(*sub, name))
            return found;
    }
    return nullptr;
}

void CollectInto(const FileManager::Folder& folder, int kind, std::vector<std::weak_ptr<BaseFileObject>>& out) {
    for (const auto& file : folder.files) {
        if (file->IsKind(kind))
            out.push_back(file);
    }
    for (const auto& sub : folder.subFolders)
        CollectInto(*sub, kind, out);
}

}  // namespace

int FileKindOfName(const std::string& fileName) {
    const std::string extension = fs::path(fileName).extension().string();
    for (int kind = 0; kind < FileKind::Other; ++kind) {
        if (extension == KindExtensions[kind])
            return kind;
    }
    return FileKind::Other;
}

// File entries ----------------------------------------------------------------------------

BaseFileObject::BaseFileObject(const std::string& fullPathArg, const std::string& nativePathArg)
    : fullPath(fullPathArg), nativePath(nativePathArg.empty() ? Platform::NativePath(fullPathArg) : nativePathArg) {
    // During construction this virtual call runs BaseFileObject's own Refresh, not an override in
    // a derived class. If the size cannot be read, as for a dangling link, the entry keeps an
    // empty name, size 0 and kind Other.
    Refresh();
}

void BaseFileObject::Refresh() {
    std::error_code error;
    // Reading the size also serves as the test that the file is there; nothing is changed before
    // it succeeds.
    const uintmax_t fileSize = fs::file_size(nativePath, error);
    if (error)
        return;
    size = fileSize;
    path = fullPath;
    // fs::relative resolves links first, so for a linked file this describes the link's target,
    // while name still comes from the stored path. A failure here leaves the new size and path in
    // place.
    const fs::path relative = fs::relative(nativePath, error);
    if (error)
        return;
    relativePath = ToStoredSeparators(relative.string());
    // Overwrites a name given through SetName, since the name is taken from the path again.
    name = LastComponent(path);
    const int extensionKind = FileKindOfName(name);
    // An unlisted extension leaves kind as it was instead of resetting it to Other.
    if (extensionKind != FileKind::Other)
        kind = extensionKind;
}

void BaseFileObject::Open() {
    // argv needs writable character pointers, hence the local copies. No shell is involved, so
    // spaces or quotes in the path reach the opener as part of one argument.
    std::string target = nativePath;
    char program[] = "xdg-open";
    char* argv[] = {program, target.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return;
    // Reap the opener without making the caller wait for it.
    std::thread([child] {
        // The child's id is captured by value because Open has returned by the time this runs.
        // Without the wait, the finished opener would remain as a zombie process.
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

bool BaseFileObject::Exists() const {
    std::error_code error;
    const fs::file_status status = fs::status(nativePath, error);
    // A missing file may set the error code too, so it is let through here and answered with false
    // below; a failure such as a denied directory throws.
    if (error && status.type() != fs::file_type::not_found)
        throw fs::filesystem_error("exists", nativePath, error);
    return fs::exists(status);
}

bool BaseFileObject::Delete() {
    if (Platform::RefusedOutside(nativePath, "removed"))
        return false;
    // For a symbolic link, unlink removes the link itself and leaves its target alone.
    return ::unlink(nativePath.c_str()) == 0;
}

// Folders ---------------------------------------------------------------------------------

std::vector<std::weak_ptr<BaseFileObject>> FileManager::Folder::CollectFilesOfKind(int kind) const {
    std::vector<std::weak_ptr<BaseFileObject>> found;
    CollectInto(*this, kind, found);
    return found;
}

std::string FileManager::Folder::GetName() const {
    return LastComponent(path);
}

// The manager -----------------------------------------------------------------------------

FileManager::FileManager(const std::string& rootPathArg)
    : rootPath(rootPathArg), currentPath(rootPathArg), root(std::make_shared<Folder>()) {
    root->path = rootPath;
    root->nativePath = Platform::NativePath(rootPath);
    // current has to be set before CountItems, which counts the folder it points to.
    current = root;
    // Starting with the root's own resolved path lets the scan recognise links that lead back to
    // the root.
    std::vector<std::string> ancestors{CanonicalOrEmpty(root->nativePath)};
    ScanFolder(root, false, ancestors);
    CountItems();
}

void FileManager::ScanFolder(const std::shared_ptr<Folder>& folder, bool oneLevel,
                             std::vector<std::string>& ancestors) {
    struct Listed {
        std::string name;
        bool directory;
    };
    // A folder whose links lead out of the game folder is listed by its parent but not entered: a
    // link to "/" would have the whole disk scanned, and nothing out there is the game's.
    if (Platform::RefusedOutside(folder->nativePath, "entered"))
        return;
    // All entries are gathered before any is added to the tree, because the directory iterator
    // gives no defined order and they must be sorted first.
    std::vector<Listed> listed;

    std::error_code error;
    fs::directory_iterator listing(folder->nativePath, error);
    if (error)
        throw fs::filesystem_error("directory_iterator::directory_iterator", folder->nativePath, error);
    for (const fs::directory_iterator end; listing != end;) {
        // Follows links, so a link to a folder counts as a folder and gets a sub-folder entry.
        const fs::file_status status = listing->status(error);
        // An entry that vanished, or a dangling link, is listed as a file.
        if (error && status.type() != fs::file_type::not_found && status.type() != fs::file_type::unknown)
            throw fs::filesystem_error("status", listing->path(), error);
        listed.push_back({listing->path().filename().string(), fs::is_directory(status)});
        listing.increment(error);
        if (error)
            throw fs::filesystem_error("directory_iterator::operator++", folder->nativePath, error);
    }
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return ListingOrder(a.name, b.name); });

    for (const Listed& entry : listed) {
        // The stored and the native path grow by the same name side by side; the native one is
        // never rebuilt from the stored spelling.
        std::string storedPath = folder->path;
        AppendStoredComponent(storedPath, entry.name);
        const std::string entryNative = JoinNative(folder->nativePath, entry.name);
        if (!entry.directory) {
            folder->files.push_back(std::make_shared<BaseFileObject>(storedPath, entryNative));
            continue;
        }
        // A one-level scan serves RefreshFolder, which keeps the existing sub-folders; adding them
        // here would list them twice.
        if (oneLevel)
            continue;
        auto sub = std::make_shared<Folder>();
        sub->path = storedPath;
        sub->nativePath = entryNative;
        // The parent link is weak because the parent already owns this folder; two shared pointers
        // would keep each other alive.
        sub->parent = folder;
        folder->subFolders.push_back(sub);
        // A linked folder that leads back to one of its ancestors is listed but not entered.
        const std::string canonical = CanonicalOrEmpty(entryNative);
        // Unresolved folders are pushed as empty strings, so without the empty check one
        // unresolved folder inside another would pass for a loop.
        if (!canonical.empty() && std::find(ancestors.begin(), ancestors.end(), canonical) != ancestors.end())
            continue;
        // Pushed and popped around the recursion, the list holds just the chain from the root to
        // the folder being scanned. A folder reached a second time through a link elsewhere is
        // therefore scanned again; only loops are cut.
        ancestors.push_back(canonical);
        ScanFolder(sub, false, ancestors);
        ancestors.pop_back();
    }
}

std::weak_ptr<BaseFileObject> FileManager::FindFile(const char* name) const {
    // Building a std::string from a null pointer is undefined, so null is answered with an empty
    // result first.
    if (!name)
        return {};
    return FindFileIn(*root, name);
}

std::weak_ptr<FileManager::Folder> FileManager::FindFolder(const char* name) const {
    if (!name)
        return {};
    return FindFolderIn(*root, name);
}

std::weak_ptr<FileManager::Folder> FileManager::EnterFolder(const char* name) {
    const std::string folderName = name ? name : "";
    if (folderName == "..\\") {
        LeaveFolder();
        return current;
    }
    const auto folder = current.lock();
    if (!folder)
        return current;
    const auto next = std::find_if(folder->subFolders.begin(), folder->subFolders.end(),
                                   [&](const auto& sub) { return sub->GetName() == folderName; });
    if (next == folder->subFolders.end())
        return current;
    // current, depth and both path strings must move together, as LeaveFolder undoes them one by
    // one. Entering "Tex" from the root takes depth from 1 to 2 and the relative path from ".\" to
    // ".\Tex"; leaving gives depth 1 and ".", from which entering again still yields ".\Tex".
    current = *next;
    depth += 1;
    AppendStoredComponent(currentPath, folderName);
    AppendStoredComponent(currentRelativePath, folderName);
    CountItems();
    return current;
}

void FileManager::LeaveFolder() {
    // Stopping at the root keeps depth, which is unsigned, from dropping below 1 and the path from
    // being cut above the resource folder.
    if (currentPath == root->path)
        return;
    currentPath = BeforeLastBackslash(currentPath);
    if (const auto folder = current.lock())
        current = folder->parent;
    depth -= 1;
    currentRelativePath = BeforeLastBackslash(currentRelativePath);
    RefreshFolder(current);
}

void FileManager::RefreshFolder(const std::weak_ptr<Folder>& folder) {
    const auto target = folder.lock();
    if (!target)
        return;
    // ScanFolder only appends, so the old entries must go first. Weak pointers to them expire
    // unless someone holds a shared one, and the files get new entries even when nothing changed
    // on disk.
    target->files.clear();
    // A one-level scan never reads the ancestor list, so an empty one will do.
    std::vector<std::string> unused;
    ScanFolder(target, true, unused);
    CountItems();
}

void FileManager::CountItems() {
    // If the current folder is gone, the last count stays.
    if (const auto folder = current.lock())
        itemCount = folder->files.size() + folder->subFolders.size();
}

void FileManager::CopyFileIn(const std::string& sourcePath) {
    const auto folder = current.lock();
    if (!folder)
        return;
    const std::string fileName = LastComponent(sourcePath);
    std::string destination = folder->path;
    AppendStoredComponent(destination, fileName);
    if (!Platform::IsSafeFileName(fileName))
        throw fs::filesystem_error("copy_file", sourcePath, destination,
                                   std::make_error_code(std::errc::invalid_argument));
    // Built from the folder's native path as it was listed, so the copy lands in the directory
    // that a refresh will read.
    const std::string nativeDestination = JoinNative(folder->nativePath, fileName);
    if (Platform::RefusedOutside(nativeDestination, "written"))
        throw fs::filesystem_error("copy_file", sourcePath, destination,
                                   std::make_error_code(std::errc::cross_device_link));
    std::error_code error;
    // With copy_options::none an existing destination is reported as an error, which is how a
    // taken name reaches the throw below.
    fs::copy_file(Platform::NativePath(sourcePath), nativeDestination, fs::copy_options::none, error);
    if (error)
        throw fs::filesystem_error("copy_file", sourcePath, destination, error);
}

bool FileManager::DeleteFile(const std::weak_ptr<BaseFileObject>& entry) {
    bool removed = false;
    if (const auto file = entry.lock())
        removed = file->Delete();
    // Runs even when nothing was removed, so the list catches up with the disk. Only the current
    // folder is re-read: an entry deleted from another folder stays listed there until that folder
    // is refreshed.
    RefreshFolder(current);
    return removed;
}

}  // namespace BK::Manager
