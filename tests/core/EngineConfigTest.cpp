// Configuration parsing: pairwise tokens, last value wins, lenient integers, unknown keys; the
// guarded file read and the paths that must stay in the game folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/EngineConfig.h"

using BK::EngineConfigValues;
using BK::ParseConfig;

namespace {
// Checks the configuration reader at two levels. The parsing tests run literal text through an
// in-memory stream, so they see only how tokens become field values. The fixture tests write real
// files into a folder of their own and call ReadConfigFile, which adds a success result, a failure
// text and the check on paths. Tables pair an input with what it must give, and the input is
// printed on failure to tell which row broke.
EngineConfigValues Parse(const std::string& text) {
    std::istringstream input(text);
    return ParseConfig(input);
}
}  // namespace

TEST(EngineConfig, ReadsEveryKey) {
    auto config = Parse(
        "WindowTitle MyGame\nWidth 1280\nHeight 720\nTargetFPS 60\nDebugConsole 1\nFullscreen 0\n"
        "ResourceDir Resources\nEditorActive 1\nVSync 2\nStartingScene Level1\n");
    EXPECT_EQ(config.WindowTitle, "MyGame");
    EXPECT_EQ(config.Width, 1280);
    EXPECT_EQ(config.Height, 720);
    EXPECT_EQ(config.TargetFPS, 60);
    EXPECT_TRUE(config.DebugConsole);
    EXPECT_FALSE(config.Fullscreen);
    EXPECT_EQ(config.ResourceDir, "Resources");
    EXPECT_TRUE(config.EditorActive);
    EXPECT_TRUE(config.VSync);  // any non-zero number is on
    EXPECT_EQ(config.StartingScene, "Level1");
}

TEST(EngineConfig, PairingEdgeCases) {
    // A field that the text never sets is expected as 0 or an empty title, so the rows check the
    // defaults too. In the unknown-key row, skipping Colour without blue would pair blue with
    // Width and 320 with Height, and both sizes would be lost.
    struct Case {
        const char* text;
        int32_t width;
        int32_t height;
        const char* title;
    };
    const Case cases[] = {
        {"", 0, 0, ""},
        {"Width 1280 Height 720 Width 800", 800, 720, ""},   // last value wins
        {"Width 640\nHeight 480\n\n   ", 640, 480, ""},      // trailing whitespace
        {"Width 640 Height", 640, 0, ""},                    // last key without value
        {"Colour blue Width 320 Height 200", 320, 200, ""},  // unknown key skipped with its value
        {"width 100 Width 200", 200, 0, ""},                 // keys are case-sensitive
        {"WindowTitle A\r\nWidth 300\r\n", 300, 0, "A"},     // CR LF line ends
    };
    for (const auto& c : cases) {
        auto config = Parse(c.text);
        EXPECT_EQ(config.Width, c.width) << c.text;
        EXPECT_EQ(config.Height, c.height) << c.text;
        EXPECT_EQ(config.WindowTitle, c.title) << c.text;
    }
}

TEST(EngineConfig, IntegersLikeTheDecimalConversion) {
    // Leading digits count and the rest is dropped, so 60fps gives 60 and fps gives 0. A number
    // outside 32 bits stops at the nearest limit instead of wrapping round.
    struct Case {
        const char* token;
        int32_t value;
    };
    const Case cases[] = {
        {"60", 60},
        {"60fps", 60},
        {"-5", -5},
        {"+7", 7},
        {"fps", 0},
        {"0", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BK::ParseConfigInteger(c.token), c.value) << c.token;
}

namespace {

// A configuration file of each kind in a temporary folder.
class ConfigFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "brask_config_XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real folder name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    // The link to /dev/zero is removed as a link; remove_all does not follow it.
    void TearDown() override { std::filesystem::remove_all(root); }
    std::string Write(const std::string& name, const std::string& text) {
        // Binary mode keeps CR LF as written. The unnamed stream closes at the end of this
        // statement, so the file is complete before its path is returned.
        std::ofstream(root / name, std::ios::binary) << text;
        return (root / name).string();
    }
    std::filesystem::path root;
};

TEST_F(ConfigFileTest, AFileThatCannotBeReadIsRefusedWithItsReasonAndWithoutWaiting) {
    const std::string fifo = (root / "fifo.ini").string();
    // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Reading through this link would never reach a line end or an end of file.
    std::filesystem::create_symlink("/dev/zero", root / "zero.ini");
    struct Case {
        std::string path;
        bool read;
        const char* failure;
    };
    // The long line has 12 + 5000 = 5012 characters, over the limit of 4096. It follows a valid
    // Width line, so the row also shows that values read before the failure do not reach the
    // caller.
    const Case cases[] = {
        {Write("config.ini", "Width 800\r\nStartingScene Level1\r\n"), true, ""},
        {fifo, false, "not a regular file"},
        {(root / "zero.ini").string(), false, "not a regular file"},
        {(root / "missing.ini").string(), false, "No such file or directory"},
        {Write("long.ini", "Width 800\nWindowTitle " + std::string(5000, 'x') + "\n"), false,
         "a line is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        EngineConfigValues config;
        // 7 appears in none of the files, so it tells an untouched structure from one reset to 0.
        config.Width = 7;
        std::string failure;
        EXPECT_EQ(BK::ReadConfigFile(c.path, config, failure), c.read) << c.path;
        EXPECT_EQ(failure, c.failure) << c.path;
        EXPECT_EQ(config.Width, c.read ? 800 : 7) << c.path;  // unchanged when refused
    }
}

TEST_F(ConfigFileTest, PathsThatLeaveTheGameFolderAreRefused) {
    // The first line holds only escaping paths for both keys, and the second replaces them. The
    // last scene path steps up once but stays inside, and is kept as spelled, not normalised.
    const std::string path = Write("config.ini",
                                   "ResourceDir ../.. StartingScene ..\\..\\outside\\Victim Width 640\n"
                                   "ResourceDir Resources StartingScene Resources\\Scenes\\..\\Scenes\\Level1\n");
    EngineConfigValues config;
    std::string failure;
    ASSERT_TRUE(BK::ReadConfigFile(path, config, failure));
    EXPECT_EQ(config.ResourceDir, "Resources");  // the last value of a key counts
    EXPECT_EQ(config.StartingScene, "Resources\\Scenes\\..\\Scenes\\Level1");

    // An absolute path counts as leaving the folder. config still holds the paths of the first
    // read, so the empty strings expected below show that a refused path clears the field.
    const std::string escaping = Write("escaping.ini", "ResourceDir /tmp StartingScene ..\\..\\outside\\Victim\n");
    // The read succeeds despite the refused paths, so the printed message is what tells the user
    // about them.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(BK::ReadConfigFile(escaping, config, failure));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(config.ResourceDir, "");
    EXPECT_EQ(config.StartingScene, "");
    EXPECT_NE(output.find("ResourceDir \"/tmp\" leaves the game folder"), std::string::npos) << output;
    EXPECT_NE(output.find("StartingScene \"..\\..\\outside\\Victim\" leaves the game folder"), std::string::npos)
        << output;
}

}  // namespace
