// Configuration parsing: pairwise tokens, last value wins, lenient integers, unknown keys.
#include <gtest/gtest.h>

#include <sstream>

#include "core/EngineConfig.h"

using BK::EngineConfigValues;
using BK::ParseConfig;

namespace {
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
