// The guarded whole-file read: what it refuses (pipes, devices, folders, large files) without
// blocking or reading for ever, and the bounded line split.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/GuardedFile.h"

namespace {

namespace fs = std::filesystem;
using Platform::ReadStatus;

class GuardedFileTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("brask-guarded-" + std::to_string(getpid()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = root / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path root;
};

TEST_F(GuardedFileTest, ReadsRegularFilesAndRefusesWhatCouldBlockOrNeverEnd) {
    const std::string fifo = (root / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(root / "folder");
    fs::create_symlink("/dev/zero", root / "zero");
    struct Case {
        std::string path;
        uint64_t cap;
        ReadStatus status;
        std::string bytes;
        std::string failure;
    };
    const Case cases[] = {
        {Write("text.txt", "a\nb"), 16, ReadStatus::Read, "a\nb", ""},
        {Write("empty.txt", ""), 16, ReadStatus::Read, "", ""},
        {Write("exact.txt", "1234"), 4, ReadStatus::Read, "1234", ""},
        {Write("big.txt", "12345"), 4, ReadStatus::TooLarge, "", "larger than 4 bytes"},
        {(root / "missing.txt").string(), 16, ReadStatus::Missing, "", "No such file or directory"},
        {fifo, 16, ReadStatus::NotRegular, "", "not a regular file"},
        {(root / "zero").string(), 1 << 20, ReadStatus::NotRegular, "", "not a regular file"},
        {"/dev/zero", 1 << 20, ReadStatus::NotRegular, "", "not a regular file"},
        {(root / "folder").string(), 16, ReadStatus::NotRegular, "", "not a regular file"},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        int error = 0;
        EXPECT_EQ(Platform::ReadWholeFile(c.path, c.cap, bytes, &error), c.status) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
        EXPECT_EQ(Platform::ReadFailure(c.status, c.cap, error), c.failure) << c.path;
        std::vector<uint8_t> raw{1, 2};
        EXPECT_EQ(Platform::ReadWholeFile(c.path, c.cap, raw), c.status) << c.path;
        EXPECT_EQ(std::string(raw.begin(), raw.end()), c.bytes) << c.path;
    }
    EXPECT_EQ(Platform::ReadFailure(ReadStatus::TooLarge, uint64_t{4} << 20, 0), "larger than 4 MiB");
    EXPECT_EQ(Platform::ReadFailure(ReadStatus::TooLarge, uint64_t{1} << 30, 0), "larger than 1 GiB");
}

TEST_F(GuardedFileTest, LinesSplitAtEitherLineEndAndALongLineRefusesTheText) {
    struct Case {
        std::string text;
        std::size_t maxLine;
        bool accepted;
        std::vector<std::string> lines;
        std::size_t longLine;
    };
    const Case cases[] = {
        {"", 8, true, {}, 0},
        {"a\nb\n", 8, true, {"a", "b"}, 0},
        {"a\r\nb\r\n", 8, true, {"a", "b"}, 0},
        {"a\n\nlast", 8, true, {"a", "", "last"}, 0},
        {"12345678\r\n", 8, true, {"12345678"}, 0},
        {"ok\n123456789\nok", 8, false, {}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines{"stale"};
        std::size_t longLine = 0;
        EXPECT_EQ(Platform::SplitLines(c.text, c.maxLine, lines, &longLine), c.accepted) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(longLine, c.longLine) << c.text;
    }
}

}  // namespace
