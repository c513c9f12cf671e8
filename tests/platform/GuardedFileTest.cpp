// The guarded whole-file read: what it refuses (pipes, devices, folders, large files) without
// blocking or reading for ever, the bounded line split, and the text read and write over them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostileFiles.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFile.h"

namespace {

namespace fs = std::filesystem;
using Platform::ReadStatus;

// Two fixtures, each with a folder of its own named after the process id, drive the helpers
// against real files. The first reads with ReadWholeFile, turns the status into a message with
// ReadFailure, and splits plain strings with SplitLines. The second goes through ReadTextFile and
// WriteTextFile, which answer with a bool and an error text. In the tables the output arguments
// start with leftover values, so a refusal that does not clear them fails.
class GuardedFileTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("brask-guarded-" + std::to_string(getpid()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Returns the path so that a table entry can create its file and name it in one expression;
    // the files therefore exist before the loop over the table begins.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = root / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path root;
};

TEST_F(GuardedFileTest, ReadsRegularFilesAndRefusesWhatCouldBlockOrNeverEnd) {
    const std::string fifo = (root / "fifo").string();
    // Nobody opens the other end of this pipe, so a read that opened it in blocking mode would
    // hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(root / "folder");
    // Behind the link is a device, so the check has to judge what the link leads to.
    fs::create_symlink("/dev/zero", root / "zero");
    struct Case {
        std::string path;
        // The largest size still accepted, in bytes: with a cap of 4, "1234" is read and "12345"
        // is refused.
        uint64_t cap;
        ReadStatus status;
        std::string bytes;
        std::string failure;
    };
    // For /dev/zero the cap alone is no help if it is compared with the reported size, since a
    // device reports 0 bytes while reading it never ends. The missing file is the one case whose
    // text comes from the system's error number.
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
        // The status does not say why the system refused a file, so the error number from the read
        // is passed along with it.
        EXPECT_EQ(Platform::ReadFailure(c.status, c.cap, error), c.failure) << c.path;
        // The same path again, read into a byte vector and without the optional error pointer;
        // status and bytes must agree with the string form.
        std::vector<uint8_t> raw{1, 2};
        EXPECT_EQ(Platform::ReadWholeFile(c.path, c.cap, raw), c.status) << c.path;
        EXPECT_EQ(std::string(raw.begin(), raw.end()), c.bytes) << c.path;
    }
    // Round sizes are told in the larger unit: 4 << 20 is 4194304 bytes and becomes "4 MiB", 1 <<
    // 30 becomes "1 GiB".
    EXPECT_EQ(Platform::ReadFailure(ReadStatus::TooLarge, uint64_t{4} << 20, 0), "larger than 4 MiB");
    EXPECT_EQ(Platform::ReadFailure(ReadStatus::TooLarge, uint64_t{1} << 30, 0), "larger than 1 GiB");
}

TEST_F(GuardedFileTest, LinesSplitAtEitherLineEndAndALongLineRefusesTheText) {
    struct Case {
        std::string text;
        // Counts the characters of a line without its end: "12345678\r\n" passes a limit of 8
        // although ten characters were read.
        std::size_t maxLine;
        bool accepted;
        std::vector<std::string> lines;
        std::size_t longLine;
    };
    // A line end closes a line and does not open another, so "a\nb\n" gives two lines, while
    // "a\n\nlast" keeps the empty one in the middle and the last one without an end.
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
        // A refused text leaves no lines at all, not even the "ok" that came before the long one.
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(longLine, c.longLine) << c.text;
    }
}

// The text read with its line bound and the replacing text write, on real files, a FIFO,
// /dev/zero and a process file-size limit standing in for a full disk.
class GuardedTextFile : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("brask-guarded-text-" + std::to_string(getpid()));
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

TEST_F(GuardedTextFile, ReadsRegularFilesAsTheyAre) {
    // Both line ends, an empty line and no final newline: the text has to come back byte for byte,
    // with none of the changes a split would make.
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

TEST_F(GuardedTextFile, RefusesWhatIsNoFileOrTooLarge) {
    ASSERT_TRUE(TestSupport::MakeFifo(dir / "fifo.txt"));
    ASSERT_TRUE(TestSupport::MakeZeroLink(dir / "zero.txt"));
    fs::create_directories(dir / "folder.txt");
    Write(dir / "big.txt", std::string(101, 'x'));
    // This file has 63 bytes and the next 56, both under the cap of 100, so only the line limit of
    // 40 can refuse them. The second ends without a newline, so the check must also cover the text
    // after the last line end.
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
    // The sizes add up to 40 + 1 + 40 + 1 + 18 = 100, with no line above 40.
    EXPECT_TRUE(Platform::ReadTextFile(dir / "full.txt", 100, read, error, 40)) << error;
}

TEST_F(GuardedTextFile, WritesReplaceTheFileOnlyWhenComplete) {
    const fs::path target = dir / "layout.txt";
    std::string error;
    ASSERT_TRUE(Platform::WriteTextFile(target, "first\n", error)) << error;
    EXPECT_EQ(Read(target), "first\n");
    ASSERT_TRUE(Platform::WriteTextFile(target, "second\n", error)) << error;
    EXPECT_EQ(Read(target), "second\n");
    EXPECT_FALSE(fs::exists(Platform::TemporaryPathFor(target.string())));

    // A full disk: the write of the temporary fails part-way, the old file stays.
    const std::string large(8192, 'n');
    {
        // The inner block ends the life of limit before the later writes, which have to succeed.
        // 8192 bytes against 1024 makes the write fail after it has begun.
        TestSupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(Platform::WriteTextFile(target, large, error));
    }
    // This is the system's text for EFBIG, the error a write gets beyond the process file-size
    // limit.
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(Read(target), "second\n");
    // A failed write must also remove its half-written temporary.
    EXPECT_FALSE(fs::exists(Platform::TemporaryPathFor(target.string())));

    // A link planted under the temporary's name is replaced, not written through.
    Write(dir / "elsewhere.txt", "untouched");
    fs::create_symlink(dir / "elsewhere.txt", Platform::TemporaryPathFor(target.string()));
    ASSERT_TRUE(Platform::WriteTextFile(target, "third\n", error)) << error;
    EXPECT_EQ(Read(target), "third\n");
    EXPECT_EQ(Read(dir / "elsewhere.txt"), "untouched");

    // No folder to write in.
    EXPECT_FALSE(Platform::WriteTextFile(dir / "no" / "such.txt", "x", error));
    // The parent folder "no" is not created on the way; the write fails with a reason instead.
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
