// Global variables: reading the token stream, the written format, refusal of texts the format
// cannot hold, replacing the file whole, look-ups by name, the fatal missing or unreadable file,
// and the records the reader cannot take, which are reported and written back as they stood.
// Depends on GoogleTest and a temporary folder.
#include "InGameFolder.h"
#include "managers/GlobalVariableManager.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using BK::Manager::GlobalVariable;
using BK::Manager::GlobalVariableManager;

std::vector<GlobalVariable> Parse(const std::string& text) {
    std::istringstream input(text);
    return BK::Manager::ParseGlobalVariables(input);
}

std::string Flatten(const std::vector<GlobalVariable>& variables) {
    std::string out;
    for (const auto& v : variables)
        out += v.name + "|" + v.type + "|" + v.value + ";";
    return out;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(GlobalVariableFile, ParsesTokensThreeAtATime) {
    struct Case {
        const char* text;
        const char* records;
    };
    const Case cases[] = {
        {"", ""},
        {"Score int 10\nName string Bob\n", "Score|int|10;Name|string|Bob;"},
        {"Score int 10\r\nName string Bob\r\n", "Score|int|10;Name|string|Bob;"},  // CR LF
        {"Score int 10\nName string", "Score|int|10;"},                            // incomplete last record
        {"Score int 10\n\n  \t\r\n", "Score|int|10;"},                             // trailing whitespace
        {"Score\tint   10 Lives int 3", "Score|int|10;Lives|int|3;"},              // line structure ignored
        {"Level level 3\nSpeed Float 1.5\n", "Level|level|3;Speed|Float|1.5;"},    // other type texts kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(Flatten(Parse(c.text)), c.records) << c.text;
}

TEST(GlobalVariableFile, WritesSingleSpacedLfLinesThatReadBack) {
    const std::vector<GlobalVariable> variables = {
        {"Score", "int", "10"}, {"Name", "string", "Bob"}, {"Speed", "float", "1.500000"}, {"Odd", "level", "x"}};
    std::ostringstream out;
    EXPECT_TRUE(BK::Manager::WriteGlobalVariables(out, variables));
    EXPECT_EQ(out.str(), "Score int 10\nName string Bob\nSpeed float 1.500000\nOdd level x\n");
    EXPECT_EQ(Flatten(Parse(out.str())), Flatten(variables));
}

TEST(GlobalVariableFile, RefusesTextsTheFormatCannotHold) {
    // Each bad record would shift every later record by a token on the next read.
    const std::vector<GlobalVariable> variables = {
        {"First", "int", "1"},     {"Name", "string", "Bob Smith"}, {"Tab", "string", "a\tb"}, {"Empty", "string", ""},
        {"Two words", "int", "2"}, {"Line", "string", "a\r\nb"},    {"Kind", "", "3"},         {"Last", "bool", "1"},
    };
    std::ostringstream out;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BK::Manager::WriteGlobalVariables(out, variables));
    const std::string messages = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.str(), "First int 1\nLast bool 1\n");
    EXPECT_NE(messages.find("\"Name\" not written"), std::string::npos) << messages;
    EXPECT_NE(messages.find("\"Two words\" not written"), std::string::npos) << messages;
}

TEST(GlobalVariableFile, TextsCountUpToTheirFirstNul) {
    // The editor edits names and values in 256-byte buffers.
    std::string value = "42";
    value.resize(256, '\0');
    std::ostringstream out;
    EXPECT_TRUE(BK::Manager::WriteGlobalVariables(out, {{std::string("Score\0\0", 7), "int", value}}));
    EXPECT_EQ(out.str(), "Score int 42\n");
}

// A NUL inside a text read from the file is part of it and goes back as it was; NULs at the end
// of a text are padding, never written, and so left out on reading (with a message).
TEST(GlobalVariableFile, ARecordReadIsWrittenBackAsItWasRead) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        std::string written;
        bool message;
    } cases[] = {
        {"Score int 4\0"
         "2\n"s,
         "Score int 4\0"
         "2\n"s,
         false},
        {"Na\0me string Bob\n"s, "Na\0me string Bob\n"s, false},
        {"Score int 42\0\0\nLives int 3\n"s, "Score int 42\nLives int 3\n", true},
        {"Score in\0t\0 42\n"s, "Score in\0t 42\n"s, true},
    };
    for (const auto& c : cases) {
        std::vector<GlobalVariable> variables;
        testing::internal::CaptureStdout();
        variables = Parse(c.text);
        const std::string messages = testing::internal::GetCapturedStdout();
        EXPECT_EQ(messages.find("NUL characters at the end of a text are left out") != std::string::npos, c.message)
            << messages;
        std::ostringstream out;
        EXPECT_TRUE(BK::Manager::WriteGlobalVariables(out, variables));
        EXPECT_EQ(out.str(), c.written);
        EXPECT_EQ(Flatten(Parse(out.str())), Flatten(variables));
    }
}

// A text of NUL characters alone would be read as empty and its record dropped at the next save:
// the record is reported and written back as it was read, wherever it stands.
TEST(GlobalVariableFile, ARecordWithATextOfNulsOnlyIsWrittenBackAsItWasRead) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        const char* variables;
    } cases[] = {
        {"\0\0 int 1\n"s, ""},
        {"A int 1\nScore \0 2\nB int 3\n"s, "A|int|1;B|int|3;"},
        {"A int 1\nScore int \0\0\0\n"s, "A|int|1;"},
        {"\0 \0\0 \0\nB int 3\n"s, "B|int|3;"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        const BK::Manager::GlobalVariableText read = BK::Manager::ParseGlobalVariableText(c.text, "Globals.txt");
        const std::string messages = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Flatten(read.variables), c.variables);
        EXPECT_NE(messages.find("holds a text of NUL characters only; it is kept in the file as it is but not read"),
                  std::string::npos)
            << messages;
        std::ostringstream out;
        EXPECT_TRUE(BK::Manager::WriteGlobalVariables(out, read.variables, read.unread));
        EXPECT_EQ(out.str(), c.text);
    }
}

class GlobalVariableManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brask_globals_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ / BK::Manager::GlobalVariableFileName;
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir_, error);
    }
    void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    fs::path dir_;
    fs::path path_;
};

TEST_F(GlobalVariableManagerTest, GetAndSetReachTheFirstVariableOfTheName) {
    WriteFile("Score int 10\r\nName string Bob\r\nScore int 99\r\n");
    {
        GlobalVariableManager manager(path_.string());
        ASSERT_EQ(manager.variables.size(), 3u);
        EXPECT_TRUE(manager.typeIndices.empty());
        EXPECT_EQ(manager.Get("Score"), "10");
        manager.Set("Score", "11");
        EXPECT_EQ(manager.variables[0].value, "11");
        EXPECT_EQ(manager.variables[2].value, "99");
        EXPECT_EQ(manager.Get("score"), "");  // names are case-sensitive

        testing::internal::CaptureStdout();
        manager.Set("Lives", "3");
        EXPECT_EQ(manager.Get("Lives"), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Missing Global Variable Name : Lives\nMissing Global Variable Name : Lives\n");
        EXPECT_EQ(manager.variables.size(), 3u);

        testing::internal::CaptureStdout();
        manager.Set("Name", "Bob Smith");
        EXPECT_NE(testing::internal::GetCapturedStdout().find("not set"), std::string::npos);
        EXPECT_EQ(manager.Get("Name"), "Bob");
    }
    // Destruction writes the file back, with LF line ends.
    EXPECT_EQ(ReadAll(path_), "Score int 11\nName string Bob\nScore int 99\n");
}

TEST_F(GlobalVariableManagerTest, PresenceDependsOnTheNameNotTheText) {
    WriteFile("Score int 10\n");
    GlobalVariableManager manager(path_.string());
    manager.variables.push_back({"Blank", "string", ""});  // as the editor's buffers can leave one
    testing::internal::CaptureStdout();
    EXPECT_TRUE(manager.Has("Score"));
    EXPECT_TRUE(manager.Has("Blank"));
    EXPECT_FALSE(manager.Has("score"));
    EXPECT_FALSE(manager.Has(""));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    manager.variables.pop_back();  // not writable: keep the file write at destruction clean
}

TEST_F(GlobalVariableManagerTest, DestructionRewritesTheFileEvenWhenNothingChanged) {
    WriteFile("A int 1\r\nB");
    { GlobalVariableManager manager(path_.string()); }
    EXPECT_EQ(ReadAll(path_), "A int 1\nB\n");  // the record cut short is kept

    WriteFile("");
    {
        GlobalVariableManager manager(path_.string());
        EXPECT_TRUE(manager.variables.empty());
    }
    EXPECT_TRUE(fs::exists(path_));
    EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(GlobalVariableManagerTest, SaveReplacesTheFileWholeOrReportsFailure) {
    WriteFile("A int 1\n");
    GlobalVariableManager manager(path_.string());
    manager.variables.push_back({"Variable", "float", "0"});
    EXPECT_TRUE(manager.Save());
    EXPECT_EQ(ReadAll(path_), "A int 1\nVariable float 0\n");
    EXPECT_FALSE(fs::exists(Platform::TemporaryPathFor(path_.string())));

    // A target that cannot be replaced (a folder) is a reported failure and leaves no debris.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BK::Manager::WriteGlobalVariableFile(dir_.string(), manager.variables));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not written"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir_));
    EXPECT_FALSE(fs::exists(Platform::TemporaryPathFor(dir_.string())));
    EXPECT_FALSE(BK::Manager::WriteGlobalVariableFile((dir_ / "missing" / "file.txt").string(), manager.variables));
    EXPECT_EQ(ReadAll(path_), "A int 1\nVariable float 0\n");
}

TEST_F(GlobalVariableManagerTest, MissingFileEndsTheProgramWithStatusOne) {
    BK::Manager::GlobalVariableText kept;
    kept.variables = {{"A", "int", "1"}};
    std::string failure = "stale";
    EXPECT_FALSE(BK::Manager::ReadGlobalVariableFile(path_.string(), kept, failure));
    EXPECT_EQ(failure, "");  // missing, not unreadable
    EXPECT_EQ(kept.variables.size(), 1u);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to standard output
            GlobalVariableManager manager(path_.string());
        },
        ::testing::ExitedWithCode(1), "Global Variable File missing\n");
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(GlobalVariableManagerTest, AFileThatCannotBeReadEndsTheProgramWithoutWaitingOrGrowing) {
    // A pipe without a writer would block a plain open; /dev/zero would be read for ever.
    const std::string fifo = (dir_ / "fifo.txt").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_ / "zero.txt");
    std::ofstream(dir_ / "long.txt", std::ios::binary)
        << "A int 1\n"
        << std::string(BK::Manager::MaxGlobalVariableLineBytes + 1, 'x') << " int 2\n";
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {fifo, "fifo.txt cannot be read: not a regular file.\n"},
        {(dir_ / "zero.txt").string(), "zero.txt cannot be read: not a regular file.\n"},
        {(dir_ / "long.txt").string(), "long.txt cannot be read: a line is longer than 1048576 bytes.\n"},
    };
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                GlobalVariableManager manager(c.path);
            },
            ::testing::ExitedWithCode(1), std::string(c.reason) + "Global Variable File missing\n")
            << c.path;
    }
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);  // left as they were
    EXPECT_TRUE(fs::is_symlink(dir_ / "zero.txt"));
    EXPECT_EQ(fs::file_size(dir_ / "long.txt"), BK::Manager::MaxGlobalVariableLineBytes + 16);
}

// A file whose link leads out of the game folder is not read: the program ends as for a missing
// file, and nothing is written through the link. One that becomes such a link while the program
// runs is not written at exit either.
TEST_F(GlobalVariableManagerTest, AFileLinkedOutOfTheGameFolderIsNeitherReadNorWritten) {
    const fs::path outside = dir_.string() + "-outside";
    fs::create_directories(outside);
    const std::string stored = "Score int 10\nName string Bob\n";
    std::ofstream(outside / "Globals.txt", std::ios::binary) << stored;
    const std::string name = BK::Manager::GlobalVariableFileName;
    {
        TestSupport::InGameFolder inFolder(dir_);
        fs::create_symlink(outside / "Globals.txt", name);
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                GlobalVariableManager manager(name);
            },
            ::testing::ExitedWithCode(1),
            name + " cannot be read: it leads outside the game folder.\nGlobal Variable File missing\n");
        EXPECT_TRUE(fs::is_symlink(name));

        fs::remove(name);
        WriteFile("Lives int 3\n");
        testing::internal::CaptureStdout();
        {
            GlobalVariableManager manager(name);
            fs::remove(name);
            fs::create_symlink(outside / "Globals.txt", name);
        }
        const std::string messages = testing::internal::GetCapturedStdout();
        EXPECT_NE(messages.find("Global Variable File not written to " + name + ": it leads outside the game folder"),
                  std::string::npos)
            << messages;
        EXPECT_TRUE(fs::is_symlink(name));
    }
    EXPECT_EQ(ReadAll(outside / "Globals.txt"), stored);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    fs::remove_all(outside);
}

TEST_F(GlobalVariableManagerTest, RecordsItCannotReadAreReportedAndWrittenBackAsTheyStood) {
    const std::string nul("Name string Bo\0b", 16);  // a NUL inside a text is part of it
    const std::string longText(BK::Manager::MaxGlobalVariableTextBytes + 1, 'y');
    WriteFile("Score int 10\r\n" + nul + "\r\nBig string " + longText + "\nLives int 3\nHighScore int");
    testing::internal::CaptureStdout();
    {
        GlobalVariableManager manager(path_.string());
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Flatten(manager.variables), "Score|int|10;Name|string|" + std::string("Bo\0b", 4) + ";Lives|int|3;");
        EXPECT_NE(output.find(" line 3: \"Big string yyy"), std::string::npos) << output;
        EXPECT_NE(output.find("holds a text longer than 262144 bytes; it is kept in the file as it is but not read"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find(" line 5: \"HighScore int\" is not a whole record"), std::string::npos) << output;
        manager.Set("Lives", "4");
        manager.variables.push_back({"Variable", "int", "0"});  // as the editor's "Add" does
    }
    // Each unread record where it stood; the one cut short stays last, so it cannot take the
    // texts of a record after it when the file is read again.
    const std::string written =
        "Score int 10\n" + nul + "\nBig string " + longText + "\nLives int 4\nVariable int 0\nHighScore int\n";
    EXPECT_EQ(ReadAll(path_), written);

    testing::internal::CaptureStdout();
    {
        GlobalVariableManager again(path_.string());
        EXPECT_EQ(Flatten(again.variables),
                  "Score|int|10;Name|string|" + std::string("Bo\0b", 4) + ";Lives|int|4;Variable|int|0;");
        EXPECT_EQ(again.unread.size(), 2u);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadAll(path_), written);
}

TEST(GlobalVariableFile, NoTextLongerThanTheReaderTakesIsWrittenOrSet) {
    const std::string longest(BK::Manager::MaxGlobalVariableTextBytes, 'v');
    EXPECT_TRUE(BK::Manager::IsWritableGlobalVariableText(longest));
    EXPECT_FALSE(BK::Manager::IsWritableGlobalVariableText(longest + "v"));
    std::ostringstream out;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BK::Manager::WriteGlobalVariables(out, {{"A", "string", longest + "v"}, {"B", "string", longest}}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.str(), "B string " + longest + "\n");
    EXPECT_EQ(Flatten(Parse(out.str())), "B|string|" + longest + ";");
}

}  // namespace
