// The whole-file replace: the target is old or new, never partial, also when the writer is killed
// half-way; the temporary a killed writer leaves is swept, one of a live writer is kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // A live writer's temporary and files of other names stay; the dead writer's goes.
    const std::string live = (root / "sub" / "other.scene").string() + "." + std::to_string(getpid()) + ".tmp~";
    std::ofstream(live) << "being written";
    std::ofstream(root / "notes.tmp~") << "not ours";
    std::ofstream(root / "level.12x.tmp~") << "not ours";
    EXPECT_EQ(Platform::RemoveOrphanedTemporaries(root.string()), 1u);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(root / "notes.tmp~"));
    EXPECT_TRUE(fs::exists(root / "level.12x.tmp~"));
}

}  // namespace
