// The resource-folder tree on a real temporary folder: kinds by extension, entry paths, look-ups,
// browsing, refreshing, copying in and deleting by entry. Depends on GoogleTest and POSIX.
#include "managers/FileManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using BK::Manager::BaseFileObject;
using BK::Manager::FileManager;
namespace FileKind = BK::Manager::FileKind;

// <temp>/Resources with nested folders; the test runs inside <temp>, as the engine runs inside
// its game folder.
class FileManagerTest : public ::testing::Test {
protected:
    // Every path in the tests hangs off base_, and the working folder moves there, because
    // relative paths and the inside-the-game-folder checks depend on where the process runs. The
    // old working folder must be read before the change, or TearDown could not restore it.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brask_files_XXXXXX").string();
        // mkdtemp overwrites the six X characters in the buffer it is given, so pattern itself is
        // passed and afterwards holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Resolving links here matters on systems whose temporary folder is itself a link:
        // expected messages are built from base_ as text and compared with the paths the manager
        // prints.
        base_ = fs::canonical(pattern);
        previous_ = fs::current_path();
        fs::current_path(base_);
        for (const char* dir : {"Resources/Scenes/Deep", "Resources/Scripts/Sub", "Resources/ScriptsOld"})
            fs::create_directories(base_ / dir);
        // Each file's content is its own path below Resources, so sizes can be worked out:
        // Scenes/Level.scene holds 18 bytes. Fourteen of these files lie directly in the root, a
        // number the itemCount checks rely on, so adding one there means changing those checks.
        for (const char* file : {"x.jpg",
                                 "a.png",
                                 "s.wav",
                                 "m.mp3",
                                 "readme.txt",
                                 "main.cpp",
                                 "x.h",
                                 "t.dds",
                                 "b.bkt",
                                 "Big.PNG",
                                 ".png",
                                 "noext",
                                 "c.CMDSAVE",
                                 "top.txt",
                                 "Scenes/Level.scene",
                                 "Scenes/Level.temp",
                                 "Scenes/Deep/snap1.cmdSave",
                                 "Scenes/Deep/snap2.cmdSave",
                                 "Scenes/Deep/dup.txt",
                                 "Scenes/Deep/top.txt",
                                 "Scripts/Player.cs",
                                 "Scripts/dup.txt",
                                 "Scripts/Menu.temp",
                                 "ScriptsOld/Old.cs"})
            Write("Resources/" + std::string(file), file);
        // Only the last separator is a backslash; the part before it keeps the platform's slashes.
        // The manager has to accept this mixed spelling and still find the folder on disk.
        rootPath_ = base_.string() + "\\Resources";
    }
    // The process steps out of the folder before it is deleted. remove_all takes an error code so
    // that a failed clean-up does not throw, and it removes symbolic links themselves without
    // following them, which matters because one test links to the file system root.
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code error;
        fs::remove_all(base_, error);
    }
    // The path is relative to base_, not to Resources, so a bare name creates a file outside the
    // tree. The temporary stream closes at the end of the statement, so the text is on disk when
    // the call returns.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(base_ / relative, std::ios::binary) << text;
    }
    // Keeps the order of the list, so comparing the result with a vector checks the listing order
    // as well as the contents.
    static std::vector<std::string> Names(const std::vector<std::shared_ptr<BaseFileObject>>& files) {
        std::vector<std::string> names;
        for (const auto& file : files)
            names.push_back(file->name);
        return names;
    }

    fs::path base_;
    fs::path previous_;
    std::string rootPath_;
};

TEST_F(FileManagerTest, KindsComeFromTheExactExtension) {
    FileManager manager(rootPath_);
    const std::pair<const char*, int> expected[] = {
        {"x.jpg", FileKind::Jpg},       {"a.png", FileKind::Png},
        {"s.wav", FileKind::Wav},       {"m.mp3", FileKind::Mp3},
        {"readme.txt", FileKind::Txt},  {"main.cpp", FileKind::Cpp},
        {"x.h", FileKind::H},           {"t.dds", FileKind::Dds},
        {"b.bkt", FileKind::Bkt},       {"Level.scene", FileKind::Scene},
        {"Level.temp", FileKind::Temp}, {"snap1.cmdSave", FileKind::CmdSave},
        {"Big.PNG", FileKind::Other},  // upper case is another extension
        {".png", FileKind::Other},     // a leading dot alone is no extension
        {"noext", FileKind::Other},     {"c.CMDSAVE", FileKind::Other},
        {"Player.cs", FileKind::Other},
    };
    for (const auto& [name, kind] : expected) {
        // FindFile hands out a weak pointer; the locked copy keeps the entry alive for the checks
        // in this pass of the loop.
        const auto file = manager.FindFile(name).lock();
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(file->kind, kind) << name;
        EXPECT_EQ(file->IsKind(kind), true) << name;
    }
}

TEST_F(FileManagerTest, TreeHoldsEveryFolderWithPathsInStoredSpelling) {
    FileManager manager(rootPath_);
    EXPECT_EQ(manager.depth, 1u);
    EXPECT_EQ(manager.currentRelativePath, ".\\");
    EXPECT_EQ(manager.currentPath, rootPath_);
    EXPECT_EQ(manager.current.lock(), manager.root);
    // Counts direct children only: 14 files plus Scenes, Scripts and ScriptsOld. Nested entries
    // such as Scenes/Deep do not add to it.
    EXPECT_EQ(manager.itemCount, 14u + 3u);  // files and sub-folders of the root

    // Listing order is by name, ignoring case.
    std::vector<std::string> folders;
    for (const auto& sub : manager.root->subFolders) {
        folders.push_back(sub->GetName());
        EXPECT_EQ(sub->parent.lock(), manager.root);
    }
    EXPECT_EQ(folders, (std::vector<std::string>{"Scenes", "Scripts", "ScriptsOld"}));
    // With case ignored the order starts .png, a.png, b.bkt, Big.PNG, since a dot sorts before the
    // letter i. A plain byte comparison would put Big.PNG second, ahead of a.png.
    EXPECT_EQ(Names(manager.root->files).front(), ".png");
    EXPECT_EQ(Names(manager.root->files)[1], "a.png");
    EXPECT_EQ(Names(manager.root->files)[3], "Big.PNG");

    const auto level = manager.FindFile("Level.scene").lock();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->fullPath, rootPath_ + "\\Scenes\\Level.scene");
    EXPECT_EQ(level->path, level->fullPath);
    // An entry's relative path begins with the root folder's name, whereas the manager's
    // currentRelativePath begins with a dot.
    EXPECT_EQ(level->relativePath, "Resources\\Scenes\\Level.scene");
    EXPECT_EQ(level->GetName(), "Level.scene");
    EXPECT_EQ(level->size, std::string("Scenes/Level.scene").size());
    EXPECT_TRUE(level->Exists());

    // The root named in another case resolves to the folder on disk (files authored on Windows).
    FileManager lowerCase(base_.string() + "\\resources");
    EXPECT_EQ(lowerCase.root->subFolders.size(), 3u);
    EXPECT_TRUE(lowerCase.FindFile("snap2.cmdSave").lock());

    // A missing root fails in the constructor, so a caller never gets a manager with an empty tree
    // in its place.
    EXPECT_THROW(FileManager(base_.string() + "\\NoSuchFolder"), fs::filesystem_error);
}

TEST_F(FileManagerTest, LookUpsAreExactAndDepthFirst) {
    FileManager manager(rootPath_);
    // A folder's own files come before its sub-folders; Scenes (and all below it) before Scripts.
    EXPECT_EQ(manager.FindFile("top.txt").lock()->relativePath, "Resources\\top.txt");
    // Scripts/dup.txt is nearer the root, yet the deeper file wins because the whole Scenes branch
    // is searched before Scripts is reached.
    EXPECT_EQ(manager.FindFile("dup.txt").lock()->relativePath, "Resources\\Scenes\\Deep\\dup.txt");
    EXPECT_FALSE(manager.FindFile("LEVEL.scene").lock());
    EXPECT_FALSE(manager.FindFile("Level").lock());
    EXPECT_FALSE(manager.FindFile(nullptr).lock());

    const auto scripts = manager.FindFolder("Scripts").lock();
    ASSERT_TRUE(scripts);
    EXPECT_EQ(scripts->path, rootPath_ + "\\Scripts");
    EXPECT_EQ(manager.FindFolder("Deep").lock()->path, rootPath_ + "\\Scenes\\Deep");
    EXPECT_EQ(manager.FindFolder("Sub").lock()->parent.lock(), scripts);
    // A prefix is not enough, which matters with Scripts and ScriptsOld side by side.
    EXPECT_FALSE(manager.FindFolder("Script").lock());
    EXPECT_FALSE(manager.FindFolder("scripts").lock());
    EXPECT_FALSE(manager.FindFolder("Resources").lock());  // never the root

    // The search starts at the root and has to reach nested folders: Level.temp lies in Scenes and
    // Menu.temp in Scripts. Sets make the check independent of the order found.
    std::set<std::string> temps, snapshots;
    for (const auto& entry : manager.root->CollectFilesOfKind(FileKind::Temp))
        temps.insert(entry.lock()->name);
    for (const auto& entry : manager.root->CollectFilesOfKind(FileKind::CmdSave))
        snapshots.insert(entry.lock()->name);
    EXPECT_EQ(temps, (std::set<std::string>{"Level.temp", "Menu.temp"}));
    EXPECT_EQ(snapshots, (std::set<std::string>{"snap1.cmdSave", "snap2.cmdSave"}));
}

TEST_F(FileManagerTest, EnteringAndLeavingFolders) {
    FileManager manager(rootPath_);
    manager.EnterFolder("..\\");  // at the root: nothing
    EXPECT_EQ(manager.depth, 1u);
    EXPECT_EQ(manager.currentRelativePath, ".\\");
    manager.EnterFolder("Nowhere");  // no such sub-folder: nothing
    EXPECT_EQ(manager.depth, 1u);
    EXPECT_EQ(manager.currentPath, rootPath_);

    auto scenes = manager.EnterFolder("Scenes").lock();
    ASSERT_TRUE(scenes);
    EXPECT_EQ(scenes->GetName(), "Scenes");
    EXPECT_EQ(manager.depth, 2u);
    // The starting value already ends in a backslash, so entering must not add a second one.
    EXPECT_EQ(manager.currentRelativePath, ".\\Scenes");
    EXPECT_EQ(manager.currentPath, rootPath_ + "\\Scenes");
    // Level.scene, Level.temp and the folder Deep.
    EXPECT_EQ(manager.itemCount, 3u);

    manager.EnterFolder("Deep");
    EXPECT_EQ(manager.depth, 3u);
    EXPECT_EQ(manager.currentRelativePath, ".\\Scenes\\Deep");
    EXPECT_EQ(manager.itemCount, 4u);

    manager.EnterFolder("..\\");
    EXPECT_EQ(manager.current.lock(), scenes);
    EXPECT_EQ(manager.currentRelativePath, ".\\Scenes");
    manager.LeaveFolder();
    EXPECT_EQ(manager.current.lock(), manager.root);
    EXPECT_EQ(manager.depth, 1u);
    // Back at the root the value is a bare dot, not the dot and backslash set at construction.
    // Both forms must work as a start for EnterFolder, which the last lines of this test check by
    // entering Scripts from here.
    EXPECT_EQ(manager.currentRelativePath, ".");
    EXPECT_EQ(manager.currentPath, rootPath_);
    manager.LeaveFolder();
    EXPECT_EQ(manager.depth, 1u);

    manager.EnterFolder("Scripts");
    EXPECT_EQ(manager.currentRelativePath, ".\\Scripts");
}

TEST_F(FileManagerTest, RefreshReadsTheFilesAgainAndKeepsTheSubFolders) {
    FileManager manager(rootPath_);
    const auto scripts = manager.FindFolder("Scripts");
    // Held weakly on purpose: a shared pointer would keep the old entry alive, and the expired()
    // check after the refresh would fail.
    const std::weak_ptr<BaseFileObject> player = manager.FindFile("Player.cs");
    Write("Resources/Scripts/Enemy.cs", "class Enemy {}");
    fs::remove(base_ / "Resources/Scripts/dup.txt");
    fs::create_directory(base_ / "Resources/Scripts/NewFolder");

    manager.RefreshFolder(scripts);
    EXPECT_EQ(Names(scripts.lock()->files), (std::vector<std::string>{"Enemy.cs", "Menu.temp", "Player.cs"}));
    ASSERT_EQ(scripts.lock()->subFolders.size(), 1u);  // new folders appear only in a new tree
    EXPECT_EQ(scripts.lock()->subFolders[0]->GetName(), "Sub");
    EXPECT_TRUE(player.expired());           // the old entries are gone with the old list
    // Scripts now has three files and one sub-folder, but refreshing a folder that is not current
    // must not put its count of 4 here.
    EXPECT_EQ(manager.itemCount, 14u + 3u);  // the count is the current folder's (the root)

    manager.RefreshFolder({});  // an empty folder pointer changes nothing
}

TEST_F(FileManagerTest, CopyFileInNeverOverwritesAndRefusesOddNames) {
    FileManager manager(rootPath_);
    manager.EnterFolder("Scenes");
    Write("outside.png", "new");
    // The destination is the current folder, so Scenes has to be entered first.
    manager.CopyFileIn((base_ / "outside.png").string());
    EXPECT_TRUE(fs::exists(base_ / "Resources/Scenes/outside.png"));
    EXPECT_FALSE(manager.FindFile("outside.png").lock());  // listed after the next refresh
    manager.RefreshFolder(manager.current);
    EXPECT_TRUE(manager.FindFile("outside.png").lock());

    // The name is taken: an error, and the existing file keeps its contents.
    Write("Level.scene", "replacement");
    EXPECT_THROW(manager.CopyFileIn((base_ / "Level.scene").string()), fs::filesystem_error);
    // Size alone tells the two apart: the original has 18 bytes and the replacement text 11.
    EXPECT_EQ(fs::file_size(base_ / "Resources/Scenes/Level.scene"), std::string("Scenes/Level.scene").size());

    // Names that are no plain file name are refused before anything is copied.
    for (const std::string& source : {base_.string() + "/..", base_.string() + "/", std::string("..")}) {
        // The text after the last slash is "..", empty and ".." in turn; used as a target name, it
        // would point at a folder instead of a new file.
        EXPECT_THROW(manager.CopyFileIn(source), fs::filesystem_error) << source;
    }
    EXPECT_THROW(manager.CopyFileIn((base_ / "missing.png").string()), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(base_ / "Resources/Scenes/missing.png"));

    // A source in stored spelling is taken by its text after the last backslash.
    Write("win.txt", "w");
    manager.CopyFileIn(base_.string() + "\\win.txt");
    EXPECT_TRUE(fs::exists(base_ / "Resources/Scenes/win.txt"));
}

TEST_F(FileManagerTest, DeleteFileRemovesExactlyTheEntrysFile) {
    FileManager manager(rootPath_);
    manager.EnterFolder("Scripts");
    const auto scripts = manager.current.lock();
    // The entry is picked from the current folder's own list, because FindFile would return the
    // one in Scenes/Deep.
    const auto entry = std::find_if(scripts->files.begin(), scripts->files.end(),
                                    [](const auto& file) { return file->name == "dup.txt"; });
    ASSERT_NE(entry, scripts->files.end());
    // A weak copy is needed because DeleteFile reads the folder again, which drops the old list
    // and leaves the iterator unusable.
    const std::weak_ptr<BaseFileObject> chosen = *entry;

    // Another dup.txt is met first by name; deleting the chosen entry must not touch it.
    EXPECT_TRUE(manager.DeleteFile(chosen));
    EXPECT_FALSE(fs::exists(base_ / "Resources/Scripts/dup.txt"));
    EXPECT_TRUE(fs::exists(base_ / "Resources/Scenes/Deep/dup.txt"));
    EXPECT_TRUE(chosen.expired());  // the current folder was read again
    EXPECT_EQ(Names(scripts->files), (std::vector<std::string>{"Menu.temp", "Player.cs"}));

    // With the pointer expired there must be no fallback to a search by name, which would now find
    // and delete Scenes/Deep/dup.txt.
    EXPECT_FALSE(manager.DeleteFile(chosen));  // a gone entry deletes nothing
    EXPECT_TRUE(fs::exists(base_ / "Resources/Scenes/Deep/dup.txt"));
}

// Needs a file system that tells case apart, since both spellings must exist as two files.
TEST_F(FileManagerTest, AStaleEntryNeverDeletesAFileOfAnotherCase) {
    Write("Resources/ScriptsOld/Note.txt", "1");
    Write("Resources/ScriptsOld/note.TXT", "2");
    FileManager manager(rootPath_);
    const auto note = manager.FindFile("Note.txt").lock();
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->Delete());
    EXPECT_FALSE(note->Exists());
    // Roots are matched without regard to case, but deletion must not be: a tolerant look-up would
    // now land on note.TXT and remove it.
    EXPECT_FALSE(note->Delete());  // the file is gone; the other case stays
    EXPECT_TRUE(fs::exists(base_ / "Resources/ScriptsOld/note.TXT"));
}

TEST_F(FileManagerTest, LinkedFoldersThatLoopAreListedButNotEntered) {
    // The link points at its own ancestor, so following it would scan Resources again inside
    // itself without end.
    fs::create_directory_symlink(base_ / "Resources", base_ / "Resources/Scenes/Loop");
    fs::create_symlink(base_ / "nowhere.png", base_ / "Resources/Scenes/Dangling.png");
    FileManager manager(rootPath_);
    const auto loop = manager.FindFolder("Loop").lock();
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->subFolders.empty());
    EXPECT_TRUE(loop->files.empty());

    // A dangling link is listed as a file whose refresh failed: no name, kind 12.
    const auto scenes = manager.FindFolder("Scenes").lock();
    ASSERT_EQ(scenes->files.size(), 3u);
    const auto dangling =
        std::find_if(scenes->files.begin(), scenes->files.end(), [](const auto& file) { return file->name.empty(); });
    ASSERT_NE(dangling, scenes->files.end());
    EXPECT_EQ((*dangling)->kind, FileKind::Other);
}

TEST_F(FileManagerTest, FoldersLinkedOutOfTheGameFolderAreListedButNeitherEnteredNorWrittenOrRemovedIn) {
    // A sibling whose path begins with the full text of base_, so a check that merely compared the
    // start of the strings would wrongly count it as inside.
    const fs::path outside = base_.string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "outside";
    std::ofstream(outside / "Old.cs") << "outside";
    fs::create_directory_symlink(outside, base_ / "Resources/Scenes/Out");
    fs::create_directory_symlink("/", base_ / "Resources/Root");
    // A relative link target is resolved from the folder holding the link, so this one reaches
    // Resources/Scripts.
    fs::create_directory_symlink("Scripts", base_ / "Resources/Alias");  // stays inside: entered
    // Capture starts before construction because the scan itself reports folders it does not
    // enter; the output is collected once, after the deletion has added its own message.
    testing::internal::CaptureStdout();
    FileManager manager(rootPath_);
    for (const char* name : {"Out", "Root"}) {
        const auto linked = manager.FindFolder(name).lock();
        ASSERT_TRUE(linked) << name;
        EXPECT_TRUE(linked->files.empty() && linked->subFolders.empty()) << name;
    }
    EXPECT_FALSE(manager.FindFile("secret.txt").lock());
    const auto alias = manager.FindFolder("Alias").lock();
    ASSERT_TRUE(alias);
    EXPECT_EQ(Names(alias->files), (std::vector<std::string>{"dup.txt", "Menu.temp", "Player.cs"}));
    EXPECT_EQ(alias->subFolders.size(), 1u);

    // Nothing is copied into a linked folder outside, whichever is current.
    Write("new.png", "new");
    // A folder that was not scanned can still become current, so CopyFileIn must check the
    // destination itself.
    manager.EnterFolder("Root");
    EXPECT_THROW(manager.CopyFileIn((base_ / "new.png").string()), fs::filesystem_error);
    manager.LeaveFolder();
    manager.EnterFolder("Scenes");
    manager.EnterFolder("Out");
    EXPECT_THROW(manager.CopyFileIn((base_ / "new.png").string()), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(outside / "new.png"));

    // An entry whose folder became a link out after the scan removes nothing there.
    const auto old = manager.FindFile("Old.cs").lock();
    ASSERT_TRUE(old);
    // The entry keeps its stored path while the folder beneath it is swapped for a link, and the
    // outside folder has an Old.cs too. Only a check made at deletion time can notice that the
    // path now leads elsewhere.
    fs::rename(base_ / "Resources/ScriptsOld", base_ / "Moved");
    fs::create_directory_symlink(outside, base_ / "Resources/ScriptsOld");
    EXPECT_FALSE(old->Delete());
    EXPECT_EQ(fs::file_size(outside / "Old.cs"), std::string("outside").size());

    // A root linked out is an empty tree.
    fs::create_directory_symlink(outside, base_ / "Linked");
    // Unlike a missing root, a root linked outside does not throw.
    const FileManager linked(base_.string() + "\\Linked");
    EXPECT_TRUE(linked.root->files.empty() && linked.root->subFolders.empty());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("\"" + base_.string() +
                          "/Resources/Scenes/Out\" leads outside the game folder; it is not "
                          "entered."),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("\"" + base_.string() +
                          "/Resources/ScriptsOld/Old.cs\" leads outside the game folder; it "
                          "is not removed."),
              std::string::npos)
        << output;
    // This folder lies beside base_, so TearDown does not reach it.
    fs::remove_all(outside);
}

}  // namespace
