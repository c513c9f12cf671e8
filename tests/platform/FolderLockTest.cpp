// The editor's folder lock: taken on a file of its own or a stale one, held against a second
// taker, and refused untouched on whatever a received folder put under the lock's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/FolderLock.h"

namespace {

namespace fs = std::filesystem;
using Platform::FolderLock;

// Each test gets a new tree named after the process id: a game folder to lock and, beside it, a
// victim file that no lock may touch. A test puts something (or nothing) under the lock's name,
// calls Acquire on a local FolderLock, then compares the result, Held, the error text and the
// bytes on disk. The paths are set once in SetUp, and reading the victim back shows whether a lock
// wrote through a link.
class FolderLockTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("brask-lock-" + std::to_string(getpid()));
        // A run that ended before TearDown can leave a tree under a process id that is later
        // reused, so the old one goes first.
        fs::remove_all(root);
        fs::create_directories(root / "game");
        folder = (root / "game").string();
        lock = root / "game" / FolderLock::FileName;
        victim = root / "victim.txt";
        std::ofstream(victim) << "the victim's bytes\n";
    }
    void TearDown() override { fs::remove_all(root); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root, lock, victim;
    std::string folder;
};

TEST_F(FolderLockTest, TakesItsOwnOrAStaleFileAndRefusesAnyOtherUntouched) {
    const std::string ownId = std::to_string(getpid()) + "\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&, const fs::path&)> plant;  // lock, victim
        const char* reason;                                           // nullptr: taken
    };
    // The stale text is longer than an id line: a lock that wrote its id without truncating would
    // leave the tail behind and fail the comparison with ownId.
    const Case cases[] = {
        {"fresh", [](const fs::path&, const fs::path&) {}, nullptr},
        {"stale", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "99999999\nand a longer tail\n"; },
         nullptr},
        {"hard link", [](const fs::path& at, const fs::path& to) { fs::create_hard_link(to, at); }, "is a hard link"},
        {"symbolic link", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); },
         "is a symbolic link"},
        {"dangling link", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to.string() + "-gone", at); },
         "is a symbolic link"},
        {"directory", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "is not a regular file"},
        {"pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
         "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case planted, the directory included. On a symbolic link
        // remove_all takes the link and not its target, so the victim survives into the next case.
        fs::remove_all(lock);
        // An ASSERT inside a plant function leaves only that function, so after a failed mkfifo
        // the rest of the loop body still runs.
        c.plant(lock, victim);
        FolderLock taken;
        long holder = -1;
        std::string error;
        const FolderLock::Result result = taken.Acquire(folder, holder, error);
        if (!c.reason) {
            ASSERT_EQ(result, FolderLock::Result::Taken) << error;
            EXPECT_TRUE(taken.Held());
            EXPECT_EQ(Read(lock), ownId);
        } else {
            EXPECT_EQ(result, FolderLock::Result::Refused);
            EXPECT_FALSE(taken.Held());
            EXPECT_EQ(error, "\"" + lock.string() + "\" " + c.reason);
        }
        EXPECT_EQ(Read(victim), "the victim's bytes\n");
    }
    // Works because the pipe is the last case and nothing clears it after the loop; a case added
    // behind it would break this check.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(lock)));
}

TEST_F(FolderLockTest, AFileOfAnotherUserIsRefusedUntouched) {
    std::ofstream(lock) << "12\n";
    fs::permissions(lock, fs::perms::all);
    // Picks an id that differs from the effective user: 65534 for root, 0 for anyone else. The
    // group argument of -1 leaves the group as it is.
    const uid_t other = geteuid() == 0 ? 65534 : 0;
    if (chown(lock.c_str(), other, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    FolderLock taken;
    long holder = 0;
    std::string error;
    EXPECT_EQ(taken.Acquire(folder, holder, error), FolderLock::Result::Refused);
    EXPECT_EQ(error, "\"" + lock.string() + "\" belongs to another user");
    EXPECT_EQ(Read(lock), "12\n");
}

TEST_F(FolderLockTest, ASecondTakerNamesTheHolderUntilItReleases) {
    FolderLock first, second;
    long holder = 0;
    std::string error;
    ASSERT_EQ(first.Acquire(folder, holder, error), FolderLock::Result::Taken) << error;
    // Both locks live in this process, so the holder reported is our own id. A lock owned by the
    // process as a whole, like a POSIX fcntl record lock, would let the second taker in.
    EXPECT_EQ(second.Acquire(folder, holder, error), FolderLock::Result::HeldElsewhere);
    EXPECT_EQ(holder, getpid());
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.Acquire(folder, holder, error), FolderLock::Result::Taken) << error;
}

}  // namespace
