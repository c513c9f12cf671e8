// Tests of the game-folder boundary: links that stay inside are followed, links that lead out (or
// loop) are refused, by the check itself and by the guarded read and the whole-file write that ask
// it. Depends on GoogleTest and POSIX links in a temporary folder.
#include "platform/GameFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "InGameFolder.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFile.h"

namespace {

namespace fs = std::filesystem;

// Relative paths are asked about from inside a temporary game folder whose links lead both inward
// and outward. One test compares LeavesGameFolder and ResolvedPath with expected answers; the
// other sends such paths through the read and write functions and then reads the outside file
// directly with Contents, past the code under test. SetUp finishes the tree before it creates
// inFolder_, and TearDown drops inFolder_ before it deletes the tree.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// <root>/game (the working directory) beside <root>/outside/victim.txt, with links inside the game
// folder to places in it and out of it.
class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brask_game_folder_XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs the string's own buffer, and
        // pattern holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The temporary folder may itself lie behind a link. Expected paths are built from root_
        // and compared with resolved ones, so root_ has to be free of links too.
        root_ = fs::canonical(pattern);
        game_ = root_ / "game";
        fs::create_directories(game_ / "Resources" / "Boards");
        fs::create_directories(root_ / "outside");
        std::ofstream(game_ / "Resources" / "Boards" / "inside.txt") << "inside";
        std::ofstream(root_ / "outside" / "victim.txt") << "victim";
        // A relative link target counts from the folder that holds the link: "Boards" here means
        // Resources/Boards, and "../../outside" below climbs from Resources past game to the root.
        fs::create_directory_symlink("Boards", game_ / "Resources" / "Linked");
        fs::create_symlink("Boards/inside.txt", game_ / "Resources" / "near.txt");
        fs::create_directory_symlink(root_ / "outside", game_ / "Resources" / "Out");
        fs::create_directory_symlink("../../outside", game_ / "Resources" / "RelativeOut");
        fs::create_symlink(root_ / "outside" / "victim.txt", game_ / "victim.txt");
        // The target is never created, so a write that followed this link would show up as a new
        // file outside.
        fs::create_symlink(root_ / "outside" / "new.txt", game_ / "dangling.txt");
        // The two links name each other, so following either one never arrives at a file.
        fs::create_symlink("loop2", game_ / "loop1");
        fs::create_symlink("loop1", game_ / "loop2");
        fs::create_directory_symlink("/", game_ / "Root");
        inFolder_ = std::make_unique<TestSupport::InGameFolder>(game_);
    }

    void TearDown() override {
        inFolder_.reset();
        // The overload with an error code does not throw, so a failed cleanup cannot turn into a
        // test failure.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_;
    fs::path game_;
    std::unique_ptr<TestSupport::InGameFolder> inFolder_;
};

TEST_F(GameFolderTest, LinksThatStayInsideAreFollowedAndLinksOutAreRefused) {
    struct Case {
        std::string path;
        bool leaves;
    };
    // "Resources/Linked/../Out/victim.txt" shows that links are followed before ".." is applied:
    // Linked leads to Resources/Boards, its parent is Resources, and Out leads outside. A missing
    // tail alone is no reason to refuse (Resources/Missing/deeper/new.txt), but
    // Resources/Out/new.txt is refused for the link in front of it.
    const Case cases[] = {
        {"Resources/Boards/inside.txt", false},
        {"Resources/Linked/inside.txt", false},
        {"Resources/near.txt", false},
        {"Resources/Linked/../Boards/new.txt", false},
        {"Resources/Missing/deeper/new.txt", false},
        {"", false},
        {".", false},
        {"Resources/Out/victim.txt", true},
        {"Resources/Out/new.txt", true},
        {"Resources/RelativeOut/victim.txt", true},
        {"Resources/Out", true},
        {"victim.txt", true},
        {"dangling.txt", true},
        {"loop1", true},
        {"Root/etc", true},
        {"Resources/Linked/../Out/victim.txt", true},
        // Absolute paths below the folder are asked about too; paths written outside it are not.
        {(game_ / "Resources" / "Out" / "victim.txt").string(), true},
        {(game_ / "Resources" / "Boards" / "inside.txt").string(), false},
        {(root_ / "outside" / "victim.txt").string(), false},
        {"../outside/victim.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::LeavesGameFolder(c.path), c.leaves) << c.path;
    EXPECT_EQ(Platform::ResolvedPath("Resources/Out/victim.txt"), (root_ / "outside" / "victim.txt").string());
    // Linked is replaced by the folder it leads to, and x/y, which does not exist, is appended as
    // written.
    EXPECT_EQ(Platform::ResolvedPath("Resources/Linked/x/y"), (game_ / "Resources" / "Boards" / "x" / "y").string());
}

TEST_F(GameFolderTest, ReadsAndWritesThroughLinksOutLeaveTheOutsideAlone) {
    std::string bytes;
    EXPECT_EQ(Platform::ReadWholeFile("Resources/Out/victim.txt", 1024, bytes), Platform::ReadStatus::Outside);
    EXPECT_EQ(Platform::ReadFailure(Platform::ReadStatus::Outside, 1024, 0), "it leads outside the game folder");
    EXPECT_FALSE(Platform::IsReadableRegularFile("victim.txt"));
    EXPECT_EQ(Platform::ReadWholeFile("Resources/near.txt", 1024, bytes), Platform::ReadStatus::Read);
    EXPECT_EQ(bytes, "inside");

    // Four combinations: the link is the last name or a folder on the way, and the outside file
    // exists or does not.
    for (const char* target : {"victim.txt", "Resources/Out/victim.txt", "dangling.txt", "Resources/Out/new.txt"}) {
        const Platform::ReplaceResult result = Platform::ReplaceFile(target, "planted");
        EXPECT_EQ(result.failedAt, Platform::ReplaceResult::Step::Outside) << target;
    }
    EXPECT_EQ(Contents(root_ / "outside" / "victim.txt"), "victim");
    EXPECT_FALSE(fs::exists(root_ / "outside" / "new.txt"));
    // Renaming a new file over the link would also spare the victim, but would leave a regular
    // file here instead of the link.
    EXPECT_TRUE(fs::is_symlink(game_ / "victim.txt"));
    std::string error;
    EXPECT_FALSE(Platform::WriteTextFile("Resources/Out/victim.txt", "x", error));
    EXPECT_EQ(error, "it leads outside the game folder");

    // A link that stays inside is written through as before.
    ASSERT_TRUE(Platform::ReplaceFile("Resources/Linked/inside.txt", "rewritten"));
    EXPECT_EQ(Contents(game_ / "Resources" / "Boards" / "inside.txt"), "rewritten");
}

}  // namespace
