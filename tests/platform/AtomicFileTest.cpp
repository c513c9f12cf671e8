// The whole-file replace: the target is old or new, never partial, also when the writer is killed
// half-way; the temporary a killed writer leaves is swept, one of a live writer is kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "HostileFiles.h"
#include "platform/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("brask-atomic-" + std::to_string(getpid()));
        fs::create_directories(root / "sub");
        target = (root / "scene.scene").string();
    }
    void TearDown() override { fs::remove_all(root); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root;
    std::string target;
};

TEST_F(AtomicFileTest, ReplacesTheTargetOrLeavesItWhenAStepFails) {
    ASSERT_TRUE(Platform::ReplaceFile(target, "old"));
    EXPECT_EQ(Read(target), "old");
    ASSERT_TRUE(Platform::ReplaceFile(target, "new text"));
    EXPECT_EQ(Read(target), "new text");
    EXPECT_FALSE(fs::exists(Platform::TemporaryPathFor(target)));

    // A folder where the temporary goes blocks it, also for root.
    fs::create_directory(Platform::TemporaryPathFor(target));
    Platform::ReplaceResult result = Platform::ReplaceFile(target, "lost");
    EXPECT_EQ(result.failedAt, Platform::ReplaceResult::Step::CreateTemporary);
    EXPECT_NE(result.error, 0);
    EXPECT_EQ(Read(target), "new text");
    fs::remove(Platform::TemporaryPathFor(target));

    // A folder as the target cannot be replaced; the temporary is removed again.
    const std::string folder = (root / "sub").string();
    result = Platform::ReplaceFile(folder, "lost");
    EXPECT_EQ(result.failedAt, Platform::ReplaceResult::Step::Replace);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(Platform::TemporaryPathFor(folder)));

    // A full disk (a file-size limit standing in for it) fails the write of the temporary.
    const std::string full = (root / "full").string();
    {
        TestSupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Active());
        result = Platform::ReplaceFile(full, std::string(1 << 16, 'x'));
    }
    EXPECT_EQ(result.failedAt, Platform::ReplaceResult::Step::WriteTemporary);
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_FALSE(fs::exists(full));
    EXPECT_FALSE(fs::exists(Platform::TemporaryPathFor(full)));

    // A link planted under the temporary's name is removed, not written through.
    std::ofstream(root / "elsewhere") << "untouched";
    fs::create_symlink(root / "elsewhere", Platform::TemporaryPathFor(target));
    ASSERT_TRUE(Platform::ReplaceFile(target, "through the link?"));
    EXPECT_EQ(Read(root / "elsewhere"), "untouched");
    EXPECT_EQ(Read(target), "through the link?");
}

TEST_F(AtomicFileTest, AWriterKilledHalfWayLeavesTheOldFileAndATemporaryTheSweepRemoves) {
    const std::string old(1 << 20, 'o');
    ASSERT_TRUE(Platform::ReplaceFile(target, old));
    const std::string large(std::size_t{64} << 20, 'n');
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (;;)
            Platform::ReplaceFile(target, large);
    }
    const std::string temporary = target + "." + std::to_string(writer) + ".tmp~";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!(fs::exists(temporary) && fs::file_size(temporary) > 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(fs::exists(temporary)) << "the writer never started a temporary";

    const std::string kept = Read(target);
    EXPECT_TRUE(kept == old || kept == large) << "a target of " << kept.size() << " bytes";

    // A live writer's temporary and files of other names stay; the dead writer's goes, and so do
    // its temporaries of the other kinds the engine writes. A file the engine never writes keeps
    // its name's number, and the walk enters no link: a folder outside reached through one, or
    // a file under a temporary's name, stays.
    const std::string dead = "." + std::to_string(writer) + ".tmp~";
    const std::string live = (root / "sub" / "other.scene").string() + "." + std::to_string(getpid()) + ".tmp~";
    std::ofstream(live) << "being written";
    const fs::path outside = root.string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / ("level.scene" + dead)) << "outside";
    fs::create_directory_symlink(outside, root / "sub" / "linked");
    fs::create_symlink(outside / ("level.scene" + dead), root / ("link.scene" + dead));
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"sub/level.prefab" + dead, true},
        {"sub/Counter.board" + dead, true},
        {"imgui.ini" + dead, true},
        {"GlobalVariableFile.txt" + dead, true},
        {"tags.meta" + dead, true},
        {"crate.bkt" + dead, true},
        {"crate.bkm" + dead, true},
        {"level.temp" + dead, true},
        {"sub/level_Command3.cmdSave" + dead, true},
        {"notes.tmp~", false},
        {"level.12x.tmp~", false},
        {"notes" + dead, false},
        {"photo.jpg" + dead, false},
        {"level.scene.old" + dead, false},
        {".scene" + dead, false},
        {"level.Scene" + dead, false},
    };
    for (const Case& c : cases)
        std::ofstream(root / c.name) << "left";
    const auto removed = static_cast<std::size_t>(
        std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.removed; }));
    EXPECT_EQ(Platform::RemoveOrphanedTemporaries(root.string()), 1 + removed);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(live));
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(root / c.name), !c.removed) << c.name;
    EXPECT_EQ(Read(outside / ("level.scene" + dead)), "outside");
    EXPECT_TRUE(fs::is_symlink(root / ("link.scene" + dead)));
    fs::remove_all(outside);
}

}  // namespace
