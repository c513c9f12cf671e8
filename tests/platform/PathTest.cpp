// Tests of the stored-path helper: separator rewriting, case-insensitive lookup on a real
// directory tree, and the file-name check. Depends on GoogleTest and POSIX temp directories.
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// NativePath is tested in two ways: on names that do not exist, where only the separators may
// change, and on a real tree, where each component that is found takes its spelling from the disk.
// PathCase holds the input and the expected spelling for those tables. IsSafeFileName,
// PathElements and StaysInside are checked on text alone and need no fixture. A test that changes
// the current directory must first store the old one in previousDirectory_, since TearDown goes
// back only when that is set.
struct PathCase {
    const char* stored;
    const char* expected;
};

TEST(NativePath, RewritesSeparatorsOfPathsThatDoNotExist) {
    // A run of separators of either kind becomes one slash, also at the front, so "\\\\name" turns
    // into "/name". A separator at the end is kept, and "." and ".." are not folded away.
    const PathCase cases[] = {
        {"", ""},
        {"brask_no_such_dir\\Config\\config.ini", "brask_no_such_dir/Config/config.ini"},
        {"brask_no_such_dir\\\\Config//\\config.ini", "brask_no_such_dir/Config/config.ini"},
        {"\\brask_no_such_dir\\x", "/brask_no_such_dir/x"},
        {"\\\\brask_no_such_dir", "/brask_no_such_dir"},
        {"brask_no_such_dir\\", "brask_no_such_dir/"},
        {"brask_no_such_dir/./../x", "brask_no_such_dir/./../x"},
        {"\\", "/"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(Platform::NativePath(c.stored), c.expected) << "stored: " << c.stored;
    }
}

// Resources/Config/config.ini, Resources/Textures/Stone.PNG, Mixed/ABC.txt and Mixed/abc.TXT.
class NativePathTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brask_path_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "Resources" / "Config");
        fs::create_directories(root_ / "Resources" / "Textures");
        fs::create_directories(root_ / "Mixed");
        // The last two names differ only in case, so they are two files only where the file system
        // tells case apart.
        for (const char* file :
             {"Resources/Config/config.ini", "Resources/Textures/Stone.PNG", "Mixed/ABC.txt", "Mixed/abc.TXT"}) {
            std::ofstream(root_ / file) << "x";
        }
    }

    void TearDown() override {
        // Done before the tree is deleted, so that later tests do not start in a directory that no
        // longer exists.
        if (!previousDirectory_.empty()) {
            fs::current_path(previousDirectory_);
        }
        std::error_code error;
        fs::remove_all(root_, error);
    }

    fs::path root_;
    fs::path previousDirectory_;
};

TEST_F(NativePathTree, ResolvesCaseDifferencesAndKeepsMissingTails) {
    // In "config.ini\\inside" the lookup ends at a regular file, which has no entries to search,
    // so "inside" stays as written. For "Abc.Txt" no exact name exists and both files match; 'B'
    // sorts before 'b', so ABC.txt is chosen.
    const PathCase cases[] = {
        {"Resources\\Config\\config.ini", "Resources/Config/config.ini"},
        {"resources\\CONFIG\\Config.INI", "Resources/Config/config.ini"},
        {"RESOURCES\\\\textures//stone.png", "Resources/Textures/Stone.PNG"},
        {"resources\\config\\", "Resources/Config/"},
        // Missing component: it and everything after it stay as written.
        {"resources\\config\\New.ini", "Resources/Config/New.ini"},
        {"resources\\Missing\\sub\\FILE.txt", "Resources/Missing/sub/FILE.txt"},
        {"resources\\config\\config.ini\\inside", "Resources/Config/config.ini/inside"},
        // An exact name wins; otherwise the first match in byte order (upper case sorts first).
        {"Mixed\\abc.TXT", "Mixed/abc.TXT"},
        {"mixed\\Abc.Txt", "Mixed/ABC.txt"},
        {"resources\\.\\config\\..\\Textures\\STONE.png", "Resources/./Config/../Textures/Stone.PNG"},
    };
    const std::string base = root_.string();
    for (const PathCase& c : cases) {
        // The backslash between base and the stored path is part of the test: it too must come out
        // as a slash.
        EXPECT_EQ(Platform::NativePath(base + "\\" + c.stored), base + "/" + c.expected) << "stored: " << c.stored;
    }
}

TEST_F(NativePathTree, ResolvesRelativePathsAgainstTheCurrentDirectory) {
    previousDirectory_ = fs::current_path();
    fs::current_path(root_);
    EXPECT_EQ(Platform::NativePath("resources\\config\\CONFIG.ini"), "Resources/Config/config.ini");
    // The leading "." is kept, so the result still begins with "./".
    EXPECT_EQ(Platform::NativePath(".\\resources\\textures"), "./Resources/Textures");
    EXPECT_EQ(Platform::NativePath("nothing\\config"), "nothing/config");
}

// A path no system call accepts (PATH_MAX bytes or more) is rewritten and left as written; each
// component's lookup walking the prefix made one of 3 million components stall for minutes.
TEST(NativePath, LeavesAnOverLongPathAsWrittenInOnePass) {
    // 3,000,000 components of two characters make 6,000,000 bytes, far beyond PATH_MAX.
    std::string stored;
    for (int i = 0; i < 3'000'000; ++i)
        stored += i % 2 ? "b\\" : "A\\";
    const std::string native = Platform::NativePath(stored);
    // There are only single separators here, so each is replaced one for one and the length cannot
    // change.
    ASSERT_EQ(native.size(), stored.size());
    EXPECT_EQ(native.substr(0, 8), "A/b/A/b/");
}

TEST(IsSafeFileName, AcceptsPlainNamesOnly) {
    // Two dots are refused anywhere in a name, so even "a..b" fails, whereas StaysInside accepts
    // it as a folder name. The NUL case gives its length, 8, because a string built from the
    // literal alone would end at "nul".
    const std::pair<std::string, bool> cases[] = {
        {"Mesh_01.mesh", true},
        {"New Script", true},
        {".hidden", true},
        {"a.b.c", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a..b", false},
        {"../escape", false},
        {"dir/file", false},
        {"dir\\file", false},
        {"/absolute", false},
        {std::string("nul\0byte", 8), false},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(Platform::IsSafeFileName(name), safe) << "name: " << name;
    }
}

TEST(PathElements, SplitsAtEitherSeparatorAndKeepsEmptyElements) {
    using Elements = std::vector<std::string>;
    // The number of elements is the number of separators plus one: ".\\" gives "." and an empty
    // element, and an empty path gives a single empty element.
    const std::pair<std::string, Elements> cases[] = {
        {"Resources\\Scenes\\A.scene", {"Resources", "Scenes", "A.scene"}},
        {"Resources/Prefabs\\B.prefab", {"Resources", "Prefabs", "B.prefab"}},
        {".\\", {".", ""}},
        {"a\\\\b", {"a", "", "b"}},
        {"", {""}},
    };
    for (const auto& [path, elements] : cases)
        EXPECT_EQ(Platform::PathElements(path), elements) << "path: " << path;
}

TEST(StaysInside, RelativePathsThatNeverClimbAboveTheFolder) {
    // What counts is the depth along the way, not just at the end.
    // "Resources\\Scenes\\..\\..\\..\\x.scene" goes 1, 2, 1, 0 and then below the folder, so it is
    // refused; "Resources\\..\\x" only comes back to 0 and passes. Leading separators and drive
    // letters are refused in either spelling. In the last case the part before the NUL would pass
    // by itself, so the NUL is what refuses it; the length of 14 keeps it in the string.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"Resources\\Boards\\Out.board", true},
        {"Resources/Scenes/../Prefabs/./A.prefab", true},
        {"Resources\\..\\x", true},
        {"a..b/c", true},
        {"..\\..\\outside\\Victim", false},
        {"../../outside/Out.board", false},
        {"Resources\\Scenes\\..\\..\\..\\x.scene", false},
        {"Resources/../..", false},
        {"..", false},
        {"/etc/passwd", false},
        {"\\\\server\\share\\x", false},
        {"C:\\Users\\x", false},
        {"c:relative", false},
        {std::string("Resources\\..\0x", 14), false},
    };
    for (const auto& [path, inside] : cases)
        EXPECT_EQ(Platform::StaysInside(path), inside) << "path: " << path;
}

}  // namespace
