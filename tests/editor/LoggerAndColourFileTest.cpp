// The log window (messages newest first, unformatted, "Clear", levels in their colours, bounded),
// the editor colour file (reading rules, files that cannot be read, writing, the file's colour
// order over 1.86's indices) and the style editor's "Save".
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "EditorGuiFixture.h"
#include "FramebufferBackend.h"
#include "GLTestWindow.h"
#include "core/EventBus.h"
#include "editor/core/ColourFile.h"
#include "editor/windows/Logger.h"
#include "editor/windows/StyleEditor.h"
#include "events/EditorEvents.h"

namespace {

using EditorTest::EditorGui;
using namespace BK::Editor;

using Platform::LogLevel;

// These tests check the log window and the editor's colour file through their visible results.
// Messages are published on the event bus, and the log window's stored messages, text, layout and,
// on a real GL context, drawn pixels are compared with them. Colour files are written to disk,
// read back through ReadColourFile and compared value by value, and the style editor's "Save" is
// checked by restarting the editor on the file it wrote. Log and Read are the two helpers that
// feed the bus and fetch a file's raw bytes.
void Log(const std::string& text, LogLevel level = LogLevel::Info) {
    LogMessage message;
    message.message = text;
    message.level = level;
    EventBus::Publish(message);
}

std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(EditorGui, TheLogShowsMessagesNewestFirstUnformattedUntilCleared) {
    auto& logger = dynamic_cast<Logger&>(*editor->FindWindow("Logger"));
    Log("first\n");
    Log("second 100%d\n");
    // No frame is drawn before this check, so a published message has to reach the logger within
    // Publish itself. The "%d" must come through untouched, which shows that the text is never
    // used as a format string.
    EXPECT_EQ(logger.WindowText(), "second 100%d\nfirst\n");
    logger.Log("joined");
    // "joined" has no line break, and the window text puts nothing between messages, so it runs
    // straight into the message before it.
    EXPECT_EQ(logger.WindowText(), "joinedsecond 100%d\nfirst\n");
    Frame();
    // The text now fills two lines, "joinedsecond 100%d" and "first", so its height has to exceed
    // one and a half font sizes. A single line would not reach that.
    EXPECT_GT(Item("Logger", "Text").max.y - Item("Logger", "Text").min.y, ImGui::GetFontSize() * 1.5f);
    Click("Logger", "Clear");
    EXPECT_EQ(logger.WindowText(), "");
    Log("after");
    EXPECT_EQ(logger.WindowText(), "after");
}

TEST_F(EditorGui, TheLogKeepsEachMessagesLevelAndOnlyTheNewestMessages) {
    auto& logger = dynamic_cast<Logger&>(*editor->FindWindow("Logger"));
    Log("Could not load\n", LogLevel::Error);
    Log("Warning: late\n", LogLevel::Warning);
    logger.Log("plain");
    ASSERT_EQ(logger.Messages().size(), 3u);
    EXPECT_EQ(logger.Messages()[0].level, LogLevel::Info);
    EXPECT_EQ(logger.Messages()[1].level, LogLevel::Warning);
    EXPECT_EQ(logger.Messages()[2].level, LogLevel::Error);
    EXPECT_EQ(logger.WindowText(), "plainWarning: late\nCould not load\n");

    // Three messages are already held, so Capacity + 5 have arrived once the loop ends. The five
    // oldest are dropped: the three from above, then "0" and "1". That leaves "2" at the back and
    // Capacity + 1 at the front.
    for (std::size_t i = 0; i < Logger::Capacity + 2; ++i)
        Log(std::to_string(i) + "\n");
    ASSERT_EQ(logger.Messages().size(), Logger::Capacity);
    EXPECT_EQ(logger.Messages().front().text, std::to_string(Logger::Capacity + 1) + "\n");
    EXPECT_EQ(logger.Messages().back().text, "2\n") << "the oldest messages go first";
    Frame();
    // The item's height must count every message, even those scrolled out of view, or the scroll
    // range would be wrong. One line of slack allows for the spacing around the last line.
    EXPECT_NEAR(Item("Logger", "Text").max.y - Item("Logger", "Text").min.y,
                Logger::Capacity * ImGui::GetTextLineHeightWithSpacing(), ImGui::GetTextLineHeightWithSpacing())
        << "one line per message, the hidden ones too";
}

// The log window drawn for real: warnings and errors in their colours, information in the text
// colour, a message without a line break in front of the next one on its line.
class DrawnLog : public EditorGui {
protected:
    void BeforeInit() override { ASSERT_TRUE(TestSupport::HaveGLContext()) << "no GL context"; }
    // The caller owns the back end. The fixture keeps only a plain pointer for reading pixels,
    // which is valid no longer than that owner keeps the object.
    std::unique_ptr<GuiBackend> MakeBackend() override {
        auto made = std::make_unique<EditorTest::FramebufferBackend>();
        backend = made.get();
        return made;
    }

    // The extents start inverted, left at 1e9 and right at -1, so the first matching pixel sets
    // both through min and max. A right edge still below zero means that no pixel of that colour
    // was found.
    struct LineColours {
        float yellowLeft = 1e9f, yellowRight = -1.0f, redLeft = 1e9f, redRight = -1.0f;
        int grey = 0;
        bool Yellow() const { return yellowRight >= 0.0f; }
        bool Red() const { return redRight >= 0.0f; }
    };
    // The coloured pixels of one line of the window's text, by kind and extent.
    LineColours Line(int line) {
        const auto& text = Item("Logger", "Text");
        // Lines are a text height plus spacing apart, while the block read below is one text
        // height tall, so pixels of the next line are not counted.
        const float top = text.min.y + line * ImGui::GetTextLineHeightWithSpacing();
        int width = 0, height = 0;
        const ImVec2 min(text.min.x, top), max(text.max.x, top + ImGui::GetTextLineHeight());
        const auto rgba = backend->Block(min, max, width, height);
        LineColours colours;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The block is stored row by row with four bytes per pixel, so pixel (x, y) starts
                // at (y * width + x) * 4.
                const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                const float at = min.x + x;
                // The three ranges cannot overlap: yellow needs green above 150, red needs it
                // below 130, and grey needs blue above 180 where the others need it low. Dim edge
                // pixels such as (90, 80, 20) fall into none and are ignored.
                if (p[0] > 180 && p[1] > 150 && p[2] < 110) {
                    colours.yellowLeft = std::min(colours.yellowLeft, at);
                    colours.yellowRight = std::max(colours.yellowRight, at);
                } else if (p[0] > 180 && p[1] < 130 && p[2] < 130) {
                    colours.redLeft = std::min(colours.redLeft, at);
                    colours.redRight = std::max(colours.redRight, at);
                } else if (p[0] > 180 && p[1] > 180 && p[2] > 180) {
                    ++colours.grey;
                }
            }
        }
        return colours;
    }

    EditorTest::FramebufferBackend* backend = nullptr;
};

TEST_F(DrawnLog, WarningsAndErrorsShowInTheirColours) {
    ASSERT_TRUE(backend->complete);
    Log("Config.ini file loaded successfully.\n", LogLevel::Info);
    Log("Warning: WWWWWWWW\n", LogLevel::Warning);
    Log("Could not load EEEEEEEE 100%d\n", LogLevel::Error);
    // This message has no line break, so it shares the top line with the error published before
    // it. From the top, the window shows this warning joined with the error, then the first
    // warning, then the information.
    Log("Warning: WWWW ", LogLevel::Warning);
    Frame(2);
    const auto& text = Item("Logger", "Text");
    const ImGuiWindow* window = ImGui::FindWindowByName("Logger");
    ASSERT_NE(window, nullptr);
    // Pixels can only be found where lines are really drawn, so the bottom of the third line must
    // lie inside the window's inner rectangle.
    ASSERT_LE(text.min.y + 3 * ImGui::GetTextLineHeightWithSpacing(), window->InnerRect.Max.y) << "three lines show";

    const LineColours joined = Line(0), warning = Line(1), information = Line(2);
    EXPECT_TRUE(joined.Yellow() && joined.Red()) << "the warning goes on with the error on one line";
    EXPECT_LT(joined.yellowRight, joined.redLeft) << "the newer message comes first";
    EXPECT_TRUE(warning.Yellow());
    EXPECT_FALSE(warning.Red());
    EXPECT_FALSE(information.Yellow() || information.Red());
    EXPECT_GT(information.grey, 20) << "information keeps the text colour";
}

TEST(ColourFile, ReadingFollowsTheGroupRules) {
    struct Case {
        const char* text;
        std::size_t colours;
    };
    // Each text tests one reading rule: 50 rows and an empty line give 50 colours, 53 rows are cut
    // to 50, and ten full rows with a short eleventh give 11. The cases keep pointers into these
    // strings, so the strings must not change after the table is built.
    std::string full, more;
    for (int i = 0; i < 50; ++i)
        full += "1 0.5 0.25 0.125\n";
    full += "\n";
    for (int i = 0; i < 53; ++i)
        more += "1 1 1 1\n";
    std::string eleven;
    for (int i = 0; i < 10; ++i)
        eleven += "1 0.1 0.2 0.3\n";
    eleven += "0.5 0.75\n";
    const Case cases[] = {
        {full.c_str(), 50},
        {more.c_str(), 50},
        {eleven.c_str(), 11},
        {"", 0},
        {"1 0 0 0\n1 0 0 0\n1 0 0 0\n", 3},
        {"1 0 0 0\nnot a number\n", 1},
        {"1 0 0 0 1 1 1 1", 2},
    };
    const std::string path = ::testing::TempDir() + "colours-" + std::to_string(getpid()) + ".txt";
    for (const Case& c : cases) {
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the file is read.
        std::ofstream(path) << c.text;
        const auto colours = ReadColourFile(path);
        EXPECT_EQ(colours.size(), c.colours) << c.text;
        if (c.colours == 11) {
            // A row starts with alpha, so "0.5 0.75" gives w = 0.5 and x = 0.75, and the parts
            // that are absent become zero.
            EXPECT_FLOAT_EQ(colours[10].w, 0.5f);
            EXPECT_FLOAT_EQ(colours[10].x, 0.75f);
            EXPECT_FLOAT_EQ(colours[10].y, 0.0f);
            EXPECT_FLOAT_EQ(colours[10].z, 0.0f);
        }
    }
    std::remove(path.c_str());
    EXPECT_TRUE(ReadColourFile(path).empty()) << "a missing file yields nothing";
}

TEST(ColourFile, AFileThatCannotBeReadGivesTheDefaultsWithAMessageAndASaveReplacesIt) {
    const std::filesystem::path root = ::testing::TempDir() + "colours-hostile-" + std::to_string(getpid());
    std::filesystem::create_directories(root);
    const std::string fifo = (root / "fifo.txt").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", root / "zero.txt");
    // The first row is valid, yet the result must be empty: one overlong line rejects the whole
    // file, not just the rows after it.
    std::ofstream(root / "long.txt") << "1 0 0 0\n" << std::string(5000, '1') << "\n";
    const std::pair<std::string, const char*> cases[] = {
        {fifo, "not a regular file"},
        {(root / "zero.txt").string(), "not a regular file"},
        {(root / "long.txt").string(), "a line is longer than 4096 bytes"},
    };
    std::array<ImVec4, EditorColourCount> colours{};
    colours[0] = ImVec4(0.5f, 0.5f, 0.5f, 1.0f);
    for (const auto& [path, reason] : cases) {
        // Each capture has to be closed by its matching GetCapturedStdout before the next one
        // begins, so both stay inside the loop body.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(ReadColourFile(path).empty()) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  path + " cannot be read: " + reason + "; the default colours are used.\n");
        // "Save" neither waits on a pipe nor writes into a device: the file is replaced.
        ASSERT_TRUE(WriteColourFile(path, colours)) << path;
        // Getting 50 colours back proves that the path now names a regular file, since the pipe
        // and the device link were refused a moment ago.
        EXPECT_EQ(ReadColourFile(path).size(), 50u) << path;
    }
    std::filesystem::remove_all(root);
}

TEST(ColourFile, TheOrderMapsToImGuiIndicesWithTheDockingColoursOurs) {
    EXPECT_EQ(ImGuiColourIndex(0), ImGuiCol_Text);
    EXPECT_EQ(ImGuiColourIndex(37), ImGuiCol_TabUnfocusedActive);
    // The two docking colours have rows in the file but no ImGui index, so -1 marks them. Code
    // that indexes the style's colour array has to skip them.
    EXPECT_EQ(ImGuiColourIndex(DockingPreviewColour), -1);
    EXPECT_EQ(ImGuiColourIndex(DockingEmptyBgColour), -1);
    EXPECT_EQ(ImGuiColourIndex(40), ImGuiCol_PlotLines);
    EXPECT_EQ(ImGuiColourIndex(49), ImGuiCol_ModalWindowDimBg);
    EXPECT_STREQ(ColourName(49), "ModalWindowDimBg");
    // Every 1.86 colour but the five table colours has its place in the file.
    int mapped = 0;
    for (int i = 0; i < EditorColourCount; ++i)
        mapped += ImGuiColourIndex(i) >= 0;
    // The 50 rows less the two docking colours leave 48, the same number the editor is expected to
    // push at start.
    EXPECT_EQ(mapped, ImGuiCol_COUNT - 5);
}

TEST(ColourFile, WritesAlphaRedGreenBlueWithSixSignificantDigits) {
    std::array<ImVec4, EditorColourCount> colours{};
    colours[0] = ImVec4(0.26f, 0.59f, 0.98f, 1.0f);
    const std::string path = ::testing::TempDir() + "written-" + std::to_string(getpid()) + ".txt";
    ASSERT_TRUE(WriteColourFile(path, colours));
    const std::string text = Read(path);
    EXPECT_EQ(text.substr(0, text.find('\n')), "1 0.26 0.59 0.98");
    // Fifty rows end in a line break each, and one empty line closes the file, which makes 51.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 51);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    std::remove(path.c_str());
}

TEST_F(EditorGui, StyleEditorSaveWritesAFileThatReloadsTheSameColours) {
    auto* styleEditor = editor->FindWindow("StyleEditor");
    styleEditor->open = true;
    // One ImGui colour and one docking colour are changed because they live in different objects,
    // the style and the dock layout, and the file has to carry both.
    ImGui::GetStyle().Colors[ImGuiCol_Button] = ImVec4(0.125f, 0.25f, 0.5f, 0.75f);
    editor->dock.dockingEmptyBg = ImVec4(0.3f, 0.2f, 0.1f, 1.0f);
    Frame();
    Click("StyleEditor", "Save");
    const std::string first = Read(ColourFileName);
    dynamic_cast<StyleEditor&>(*styleEditor).Save();
    EXPECT_EQ(Read(ColourFileName), first) << "saving twice gives the same bytes";

    // The colours are captured before the restart, because Stop and Start rebuild the editor and
    // the style must then come from the file. The comparison allows 1e-5, as the file keeps only
    // six significant digits.
    const auto saved = CurrentColours(ImGui::GetStyle(), editor->dock);
    Stop();
    Start();
    EXPECT_EQ(editor->PushedColours(), 48);
    const auto loaded = CurrentColours(ImGui::GetStyle(), editor->dock);
    for (int i = 0; i < EditorColourCount; ++i) {
        EXPECT_NEAR(loaded[i].x, saved[i].x, 1e-5f) << ColourName(i);
        EXPECT_NEAR(loaded[i].w, saved[i].w, 1e-5f) << ColourName(i);
    }
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Colors[ImGuiCol_Button].x, 0.125f);
    EXPECT_FLOAT_EQ(editor->dock.dockingEmptyBg.x, 0.3f);
}

}  // namespace
