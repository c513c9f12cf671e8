// Global variables: reading the token stream, the written format, refusal of texts the format
// cannot hold, replacing the file whole, look-ups by name and the fatal missing file.
// Depends on GoogleTest and a temporary folder.
#include "managers/GlobalVariableManager.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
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
    EXPECT_EQ(ReadAll(path_), "A int 1\n");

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
    std::vector<GlobalVariable> kept = {{"A", "int", "1"}};
    EXPECT_FALSE(BK::Manager::ReadGlobalVariableFile(path_.string(), kept));
    EXPECT_EQ(kept.size(), 1u);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to standard output
            GlobalVariableManager manager(path_.string());
        },
        ::testing::ExitedWithCode(1), "Global Variable File missing\n");
    EXPECT_FALSE(fs::exists(path_));
}

}  // namespace
