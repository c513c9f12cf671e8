// Guarded text reads (regular files only, without blocking, size and line caps) and replacing
// writes (the old file stays when writing fails), on real files, a FIFO, /dev/zero and a
// process file-size limit standing in for a full disk.
#include "platform/GuardedFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "HostileFiles.h"

namespace {

namespace fs = std::filesystem;

class GuardedFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("brask-guarded-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
};

TEST_F(GuardedFile, ReadsRegularFilesAsTheyAre) {
    const std::string text = "[editor]\r\npanning=0,0\r\n\n[node.3]\norigin=1,2";
    Write(dir / "layout.txt", text);
    std::string read, error;
    ASSERT_TRUE(Platform::ReadTextFile(dir / "layout.txt", 1000, read, error)) << error;
    EXPECT_EQ(read, text);
    EXPECT_TRUE(error.empty());

    Write(dir / "empty.txt", "");
    EXPECT_TRUE(Platform::ReadTextFile(dir / "empty.txt", 1000, read, error));
    EXPECT_EQ(read, "");

    // A missing file is refused without a reason, so that callers decide what it means.
    read = "stale";
    EXPECT_FALSE(Platform::ReadTextFile(dir / "missing.txt", 1000, read, error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(read, "");
}

TEST_F(GuardedFile, RefusesWhatIsNoFileOrTooLarge) {
    ASSERT_TRUE(TestSupport::MakeFifo(dir / "fifo.txt"));
    ASSERT_TRUE(TestSupport::MakeZeroLink(dir / "zero.txt"));
    fs::create_directories(dir / "folder.txt");
    Write(dir / "big.txt", std::string(101, 'x'));
    Write(dir / "long-line.txt", "short\n" + std::string(50, 'y') + "\nshort\n");
    Write(dir / "long-last-line.txt", "short\n" + std::string(50, 'y'));
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"fifo.txt", "not a regular file"},  // opened without waiting for a writer
        {"zero.txt", "not a regular file"},
        {"folder.txt", "not a regular file"},
        {"big.txt", "larger than 100 bytes"},
        {"long-line.txt", "a line is longer than 40 bytes"},
        {"long-last-line.txt", "a line is longer than 40 bytes"},
    };
    for (const auto& c : cases) {
        std::string read = "stale", error;
        EXPECT_FALSE(Platform::ReadTextFile(dir / c.name, 100, read, error, 40)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
        EXPECT_EQ(read, "") << c.name;
    }
    // Exactly at both caps is read.
    Write(dir / "full.txt", std::string(40, 'z') + "\n" + std::string(40, 'z') + "\n" + std::string(18, 'z'));
    std::string read, error;
    EXPECT_TRUE(Platform::ReadTextFile(dir / "full.txt", 100, read, error, 40)) << error;
}

TEST_F(GuardedFile, WritesReplaceTheFileOnlyWhenComplete) {
    const fs::path target = dir / "layout.txt";
    std::string error;
    ASSERT_TRUE(Platform::WriteTextFile(target, "first\n", error)) << error;
    EXPECT_EQ(Read(target), "first\n");
    ASSERT_TRUE(Platform::WriteTextFile(target, "second\n", error)) << error;
    EXPECT_EQ(Read(target), "second\n");
    EXPECT_FALSE(fs::exists(dir / "layout.txt.tmp"));

    // A full disk: the write of the temporary fails part-way, the old file stays.
    const std::string large(8192, 'n');
    {
        TestSupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(Platform::WriteTextFile(target, large, error));
    }
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(Read(target), "second\n");
    EXPECT_FALSE(fs::exists(dir / "layout.txt.tmp"));

    // A link planted under the temporary's name is replaced, not written through.
    Write(dir / "elsewhere.txt", "untouched");
    fs::create_symlink(dir / "elsewhere.txt", dir / "layout.txt.tmp");
    ASSERT_TRUE(Platform::WriteTextFile(target, "third\n", error)) << error;
    EXPECT_EQ(Read(target), "third\n");
    EXPECT_EQ(Read(dir / "elsewhere.txt"), "untouched");

    // No folder to write in.
    EXPECT_FALSE(Platform::WriteTextFile(dir / "no" / "such.txt", "x", error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
