// The node canvas on the null GUI back end: one window fills the display, the canvas fills the
// window, and the mouse is moved and pressed through ImGuiIO as a user would.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "HostileFiles.h"
#include "editor/core/GuiBackend.h"
#include "editor/nodes/NodeCanvas.h"

namespace {

namespace Nodes = BK::Editor::Nodes;

// These tests drive the node canvas as a user would and check what it draws, reports and saves.
// The fixture's Frame runs one whole ImGui frame, submitting the links and either the test's own
// draw function or two standard nodes, and then stores the canvas's events in its members. Drag
// and ClickAt move the mouse over several such frames, aiming at points that Pin and Title take
// from the last drawn frame, so a frame must be drawn before they are used. Results are read from
// the stored events, from the drawn geometry and colours, and from the saved layout text.
constexpr int InputA = 11, OutputA = 12, InputB = 21, OutputB = 22;

// The fixture owns one ImGui context and one canvas context per test, so no selection, panning or
// node position carries over. A test changes the scene by setting draw or links before calling
// Frame.
class NodeCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        gui = ImGui::CreateContext();
        // Without an ini file ImGui neither loads nor saves window settings, so one run cannot
        // affect the next.
        ImGui::GetIO().IniFilename = nullptr;
        backend.Init();
        canvas = Nodes::CreateContext();
        Nodes::SetCurrentContext(canvas);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of creation, so the canvas goes while the ImGui
        // context still exists.
        Nodes::FreeContext(canvas);
        ImGui::DestroyContext(gui);
    }

    // Node 1 (input 11, output 12) and node 2 (input 21, output 22), with the given links.
    void DrawTwoNodes() {
        for (const auto& [id, input, output] : {std::tuple{1, InputA, OutputA}, std::tuple{2, InputB, OutputB}}) {
            Nodes::BeginNode(id);
            Nodes::BeginTitleBar();
            ImGui::TextUnformatted(id == 1 ? "First" : "Second");
            Nodes::EndTitleBar();
            Nodes::BeginInputAttribute(input);
            ImGui::TextUnformatted("in");
            Nodes::EndInputAttribute();
            Nodes::BeginOutputAttribute(output);
            ImGui::TextUnformatted("out value");
            Nodes::EndOutputAttribute();
            Nodes::EndNode();
        }
    }

    // Each pass is a complete frame from NewFrame to Render. The events are read after EndCanvas,
    // when all nodes and pins of the frame have been submitted.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            backend.NewFrame();
            ImGui::NewFrame();
            // The window is pinned to the same place and size each frame, so fixed screen points
            // such as (900, 600) stay on the empty canvas.
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(1280.0f, 720.0f));
            ImGui::Begin("Canvas", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
            Nodes::BeginCanvas();
            // Links are submitted before the nodes, so a link names pins that have not yet been
            // submitted in this frame.
            for (const auto& [id, start, end] : links)
                Nodes::Link(id, start, end);
            if (draw)
                draw();
            else
                DrawTwoNodes();
            Nodes::EndCanvas();
            // The query stands before the || so that it runs every frame. The other way round, a
            // flag already set would skip the call and leave old ids in createdStart and
            // createdEnd. The flag stays set until a test clears it.
            created = Nodes::IsLinkCreated(&createdStart, &createdEnd) || created;
            destroyed = Nodes::IsLinkDestroyed(&destroyedLink) || destroyed;
            // Unlike the link flags, this one is overwritten each frame and tells only about the
            // last frame drawn.
            hovered = Nodes::IsNodeHovered(&hoveredNode);
            // The popup belongs to the last item submitted, which has to be the canvas, so no
            // other item may be added between EndCanvas and this call.
            if (ImGui::BeginPopupContextItem("Canvas Menu")) {
                menuOpen = true;
                ImGui::EndPopup();
            }
            ImGui::End();
            ImGui::Render();
        }
    }

    // An unknown pin fails the test but does not stop it, and the returned point is then not a
    // real pin position.
    ImVec2 Pin(int attribute) {
        ImVec2 centre;
        ImU32 colour = 0;
        EXPECT_TRUE(Nodes::DrawnPin(attribute, &centre, &colour)) << attribute;
        return centre;
    }
    // The point lies 20 pixels right of and 6 pixels below the node's top left corner, which puts
    // it in the title bar and away from the pins on the edges.
    ImVec2 Title(int node) {
        ImVec2 min, max;
        EXPECT_TRUE(Nodes::DrawnNodeRect(node, &min, &max)) << node;
        return ImVec2(min.x + 20.0f, min.y + 6.0f);
    }

    // Press at one point, move in steps to another, release there.
    void Drag(ImVec2 from, ImVec2 to, int button = 0) {
        // The mouse rests on the start point for a frame before the press, so the canvas has seen
        // what lies under it. The move then takes four equal steps, for example 110, 120, 130 and
        // 140 on the way from 100 to 140, and the button is released at the last of them.
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = from;
        Frame();
        io.MouseDown[button] = true;
        Frame();
        for (int step = 1; step <= 4; ++step) {
            io.MousePos = ImVec2(from.x + (to.x - from.x) * step / 4.0f, from.y + (to.y - from.y) * step / 4.0f);
            Frame();
        }
        io.MouseDown[button] = false;
        Frame();
    }
    void ClickAt(ImVec2 at, int button = 0) { Drag(at, at, button); }

    // Nodes at (100, 100) and (400, 250) in grid space, drawn for two frames so that their sizes
    // are known.
    void PlaceTwoNodes() {
        Nodes::SetNodeGridSpacePos(1, ImVec2(100.0f, 100.0f));
        Nodes::SetNodeGridSpacePos(2, ImVec2(400.0f, 250.0f));
        Frame(2);
    }

    ImGuiContext* gui = nullptr;
    BK::Editor::NullGuiBackend backend;
    Nodes::CanvasContext* canvas = nullptr;
    std::function<void()> draw;
    std::vector<std::tuple<int, int, int>> links;
    // created, destroyed and menuOpen gather over frames. A test that checks several drags has to
    // reset the flag before each one.
    bool created = false, destroyed = false, hovered = false, menuOpen = false;
    int createdStart = -1, createdEnd = -1, destroyedLink = -1, hoveredNode = -1;
};

TEST_F(NodeCanvas, NodesStandWherePlacedWithPinsOnTheirEdgesAndPushedColours) {
    draw = [this] {
        Nodes::PushColour(Nodes::Colour::TitleBar, IM_COL32(0, 50, 0, 255));
        Nodes::BeginNode(1);
        Nodes::BeginTitleBar();
        ImGui::TextUnformatted("Speed");
        Nodes::EndTitleBar();
        // This colour is in force only for the two empty pins. It is popped before attribute 5,
        // which must therefore show the default pin colour, while the title colour lasts until the
        // node has ended.
        Nodes::PushColour(Nodes::Colour::Pin, IM_COL32(255, 255, 255, 255));
        Nodes::BeginInputAttribute(InputA);  // empty, as flow pins are
        Nodes::EndInputAttribute();
        Nodes::BeginOutputAttribute(OutputA);
        Nodes::EndOutputAttribute();
        Nodes::PopColour();
        Nodes::BeginOutputAttribute(5);
        ImGui::TextUnformatted("value");
        Nodes::EndOutputAttribute();
        Nodes::EndNode();
        Nodes::PopColour();
        Nodes::BeginNode(2);
        Nodes::BeginTitleBar();
        ImGui::TextUnformatted("Second");
        Nodes::EndTitleBar();
        Nodes::EndNode();
    };
    Frame();
    Nodes::SetNodeScreenSpacePos(1, ImVec2(300.0f, 200.0f));
    Frame(2);

    EXPECT_FLOAT_EQ(Nodes::GetNodeScreenSpacePos(1).x, 300.0f);
    EXPECT_FLOAT_EQ(Nodes::GetNodeScreenSpacePos(1).y, 200.0f);
    ImVec2 min, max;
    ASSERT_TRUE(Nodes::DrawnNodeRect(1, &min, &max));
    EXPECT_FLOAT_EQ(min.x, 300.0f);
    EXPECT_FLOAT_EQ(min.y, 200.0f);

    ImU32 title = 0, pin = 0;
    ASSERT_TRUE(Nodes::DrawnTitleBarColour(1, &title));
    EXPECT_EQ(title, IM_COL32(0, 50, 0, 255));
    ASSERT_TRUE(Nodes::DrawnTitleBarColour(2, &title));
    // All pushes have been popped by now, so CurrentColour gives the default, which the second
    // node must have been drawn with.
    EXPECT_EQ(title, Nodes::CurrentColour(Nodes::Colour::TitleBar)) << "the push ended with its pop";

    ImVec2 centre;
    ASSERT_TRUE(Nodes::DrawnPin(InputA, &centre, &pin));
    EXPECT_EQ(pin, IM_COL32(255, 255, 255, 255));
    // Input pins sit on the node's left edge and output pins on its right edge, so x is compared
    // with min.x here and max.x below.
    EXPECT_FLOAT_EQ(centre.x, min.x);
    const float inputY = centre.y;
    ASSERT_TRUE(Nodes::DrawnPin(OutputA, &centre, &pin));
    EXPECT_FLOAT_EQ(centre.x, max.x);
    EXPECT_GT(centre.y, inputY) << "empty attributes take a line each";
    ASSERT_TRUE(Nodes::DrawnPin(5, &centre, &pin));
    EXPECT_EQ(pin, Nodes::CurrentColour(Nodes::Colour::Pin));
    EXPECT_TRUE(Nodes::DuplicateAttributes().empty());
}

TEST_F(NodeCanvas, DraggingBetweenPinsCreatesALinkFromWhereTheDragBegan) {
    PlaceTwoNodes();
    struct Case {
        int from, to;
        bool link;
    };
    // A link needs an output and an input on different nodes, in either direction. The last two
    // cases break one rule each: two outputs, and two pins of the same node.
    for (const Case& c : {Case{OutputA, InputB, true}, Case{InputB, OutputA, true}, Case{OutputA, OutputB, false},
                          Case{OutputA, InputA, false}}) {
        created = false;
        Drag(Pin(c.from), Pin(c.to));
        EXPECT_EQ(created, c.link) << c.from << " -> " << c.to;
        if (c.link) {
            EXPECT_EQ(createdStart, c.from);
            EXPECT_EQ(createdEnd, c.to);
        }
    }
    created = false;
    Drag(Pin(OutputA), ImVec2(900.0f, 600.0f));
    EXPECT_FALSE(created) << "released on the empty canvas";
    EXPECT_EQ(Nodes::GetNodeGridSpacePos(1).x, 100.0f) << "a pin drag moves no node";
}

TEST_F(NodeCanvas, CtrlClickOnALinkDetachesIt) {
    PlaceTwoNodes();
    // The first link has id 0, so the test also shows that zero is an ordinary link id and not a
    // sign for "none".
    links = {{0, OutputA, InputB}, {1, OutputB, InputA}};
    Frame();
    const ImVec2 from = Pin(OutputA), to = Pin(InputB);
    // A quarter along the first link's curve (the two curves cross at their middles).
    const float reach = std::max((to.x - from.x) * 0.5f, 40.0f);
    const ImVec2 middle =
        ImBezierCubicCalc(from, ImVec2(from.x + reach, from.y), ImVec2(to.x - reach, to.y), to, 0.25f);

    ClickAt(middle);
    EXPECT_FALSE(destroyed) << "a plain click leaves the link";

    // Ctrl is held through every frame of the click and released afterwards, so it does not change
    // later input.
    ImGui::GetIO().KeyCtrl = true;
    ClickAt(middle);
    ImGui::GetIO().KeyCtrl = false;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(destroyedLink, 0);
    EXPECT_FALSE(created) << "the detached end was dropped on nothing";
}

TEST_F(NodeCanvas, ClickAndBoxSelectionAndDraggingTheSelection) {
    PlaceTwoNodes();
    ImGuiIO& io = ImGui::GetIO();

    io.MousePos = Title(2);
    Frame();
    ASSERT_TRUE(hovered);
    EXPECT_EQ(hoveredNode, 2);

    ClickAt(Title(1));
    // A plain click replaces the selection, while the click with Shift below adds to it.
    EXPECT_EQ(Nodes::SelectedNodes(), std::vector<int>{1});
    io.KeyShift = true;
    ClickAt(Title(2));
    io.KeyShift = false;
    EXPECT_EQ(Nodes::NumSelectedNodes(), 2);
    ClickAt(ImVec2(1000.0f, 650.0f));
    EXPECT_EQ(Nodes::NumSelectedNodes(), 0) << "a click on the empty canvas clears the selection";

    Drag(ImVec2(50.0f, 50.0f), ImVec2(700.0f, 600.0f));
    EXPECT_EQ(Nodes::SelectedNodes(), (std::vector<int>{1, 2}));
    // The box ends at (200, 200), above and to the left of the second node, whose grid position is
    // (400, 250).
    Drag(ImVec2(50.0f, 50.0f), ImVec2(200.0f, 200.0f));
    EXPECT_EQ(Nodes::SelectedNodes(), std::vector<int>{1}) << "the box touches the first node only";

    // Dragging a node of a selection moves all of it.
    io.KeyShift = true;
    ClickAt(Title(2));
    io.KeyShift = false;
    // The drag is 40 right and 24 down. Both nodes move by that amount, from (100, 100) to (140,
    // 124) and from (400, 250) to (440, 274).
    Drag(Title(1), ImVec2(Title(1).x + 40.0f, Title(1).y + 24.0f));
    EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(1).x, 140.0f);
    EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(1).y, 124.0f);
    EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(2).x, 440.0f);
    EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(2).y, 274.0f);
}

TEST_F(NodeCanvas, MiddleButtonPansAndMoveToNodeBringsANodeToTheOrigin) {
    PlaceTwoNodes();
    const ImVec2 before = Nodes::GetNodeScreenSpacePos(1);
    // Button 2 is the middle one. The panning becomes the mouse's own movement, 860 - 900 = -40
    // and 530 - 500 = 30.
    Drag(ImVec2(900.0f, 500.0f), ImVec2(860.0f, 530.0f), 2);
    EXPECT_FLOAT_EQ(Nodes::GetPanning().x, -40.0f);
    EXPECT_FLOAT_EQ(Nodes::GetPanning().y, 30.0f);
    EXPECT_FLOAT_EQ(Nodes::GetNodeScreenSpacePos(1).x, before.x - 40.0f);
    EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(1).x, 100.0f) << "panning moves the view, not the node";

    // The panning is set to the negated grid position of the node, (400, 250) giving (-400, -250),
    // and the earlier panning of (-40, 30) is not added to it.
    Nodes::MoveToNode(2);
    EXPECT_FLOAT_EQ(Nodes::GetPanning().x, -400.0f);
    EXPECT_FLOAT_EQ(Nodes::GetPanning().y, -250.0f);
}

TEST_F(NodeCanvas, LayoutTextIsWrittenAndReadBack) {
    PlaceTwoNodes();
    Nodes::SetPanning(ImVec2(-12.0f, 7.0f));
    // The fraction is here to show that positions are written as whole numbers: 400.75 is saved as
    // 400.
    Nodes::SetNodeGridSpacePos(2, ImVec2(400.75f, -3.0f));
    const std::string text = Nodes::SaveStateToText();
    EXPECT_EQ(text, "[editor]\npanning=-12,7\n\n[node.1]\norigin=100,100\n\n[node.2]\norigin=400,-3\n");

    Nodes::CanvasContext* other = Nodes::CreateContext();
    Nodes::SetCurrentContext(other);
    // Extra empty lines (a rewritten file) and CR LF line ends read the same.
    std::string rewritten;
    for (char c : text)
        rewritten += c == '\n' ? std::string("\r\n\r\n") : std::string(1, c);
    // The unknown section and the line without a value must be ignored. The text saved next is
    // therefore equal to the original, with no trace of either.
    Nodes::LoadStateFromText(rewritten + "[other]\norigin=5,5\nnonsense\n");
    EXPECT_EQ(Nodes::SaveStateToText(), text);
    Frame(2);
    // The saved heights are -3 for node 2 and 100 for node 1, and both share the same panning, so
    // the difference on screen is -103.
    EXPECT_FLOAT_EQ(Nodes::GetNodeScreenSpacePos(2).y, Nodes::GetNodeScreenSpacePos(1).y - 103.0f);
    EXPECT_FALSE(Nodes::LoadStateFromFile("no/such/layout.txt"));
    // The fixture's canvas has to be made current again, because the frames that follow and the
    // checks on its layout work on the current context.
    Nodes::FreeContext(other);
    Nodes::SetCurrentContext(canvas);

    // A node no longer submitted is forgotten.
    draw = [] {
        Nodes::BeginNode(2);
        Nodes::EndNode();
    };
    Frame();
    EXPECT_EQ(Nodes::SaveStateToText(), "[editor]\npanning=-12,7\n\n[node.2]\norigin=400,-3\n");
}

// Coordinates beyond what the canvas keeps exactly are bounded as they are read, so what is
// written back is what the canvas holds; a section id beyond int names no node.
TEST_F(NodeCanvas, LayoutCoordinatesAreBoundedOnRead) {
    // The bound is 16777216, or 2 to the power 24, up to which a float holds every whole number
    // exactly. Larger values are cut to it with their sign kept, a value right at the bound stays,
    // and 0x10 is read as hexadecimal 16.
    Nodes::LoadStateFromText(
        "[editor]\npanning=2147483647,-99999999999999999999\n"
        "[node.1]\norigin=2147483647,-2147483648\n"
        "[node.2]\norigin=0x10,-16777216\n"
        "[node.99999999999]\norigin=5,5\n");
    EXPECT_EQ(Nodes::SaveStateToText(),
              "[editor]\npanning=16777216,-16777216\n\n[node.1]\norigin=16777216,-16777216\n\n"
              "[node.2]\norigin=16,-16777216\n");
}

// A layout file is read only when it is a regular file: a FIFO (no writer) or a link to
// /dev/zero is refused at once, with a message, and the canvas stays as it was.
TEST_F(NodeCanvas, LayoutFilesThatAreNoFilesAreRefused) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brask-canvas-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(TestSupport::MakeFifo(dir / "fifo.txt"));
    ASSERT_TRUE(TestSupport::MakeZeroLink(dir / "zero.txt"));
    // A panning other than zero makes the state recognisable, so a refused load that still reset
    // the canvas would show up in the saved text.
    Nodes::SetPanning(ImVec2(3.0f, 4.0f));
    for (const char* name : {"fifo.txt", "zero.txt"}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Nodes::LoadStateFromFile((dir / name).string())) << name;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("is not read: not a regular file."), std::string::npos);
        EXPECT_EQ(Nodes::SaveStateToText(), "[editor]\npanning=3,4\n") << name;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(NodeCanvas, AttributeIdsSubmittedTwiceAreReported) {
    draw = [] {
        Nodes::BeginNode(1);
        // Id 7 is an output of one node and an input of another, so ids have to be unique across
        // nodes and across both kinds of pin. Id 8 is used once and must not be reported.
        Nodes::BeginOutputAttribute(7);
        Nodes::EndOutputAttribute();
        Nodes::EndNode();
        Nodes::BeginNode(2);
        Nodes::BeginInputAttribute(7);
        Nodes::EndInputAttribute();
        Nodes::BeginInputAttribute(8);
        Nodes::EndInputAttribute();
        Nodes::EndNode();
    };
    Frame();
    EXPECT_EQ(Nodes::DuplicateAttributes(), std::vector<int>{7});
}

TEST_F(NodeCanvas, TheCanvasIsTheLastItemForAContextMenu) {
    PlaceTwoNodes();
    // Button 1 is the right one, which is what ImGui's item context menu answers to by default.
    // The point is clear of both nodes.
    ClickAt(ImVec2(1000.0f, 600.0f), 1);
    Frame();
    EXPECT_TRUE(menuOpen);
}

}  // namespace
