// The graph editor window in the null-back-end editor, over a real board manager: the nodes of
// each kind as drawn (colours, attribute ids), links made and detached with the mouse, and a board
// saved, forgotten and loaded back with its nodes, links and positions.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EditorGuiFixture.h"
#include "editor/nodes/NodeCanvas.h"
#include "editor/windows/BlackboardEditor.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/EventNodes.h"

namespace EditorTest {
namespace {

using BK::Editor::BlackboardEditor;
using BK::Manager::BlackboardManager;
namespace Nodes = BK::Editor::Nodes;

// Fixture that puts a real board manager behind the editor before it starts, then drives the
// windows as a user would. Its helpers read what the last frame drew (pins, title bars, registered
// items) and feed mouse input to ImGui one frame at a time, so a lookup is only as fresh as the
// last Frame. A test first builds its nodes through the manager, then calls Open, then looks
// things up.
class BlackboardEditorGui : public EditorGui {
protected:
    // Ids are reset before the manager is made, so no test sees numbers used up by the one before
    // it. The default board created here is the one the tests address as id 0 and find in the
    // board list as DefaultBB. The prototypes are registered before any test creates a node by
    // name, such as "Branch" or "OnUpdate".
    void BeforeInit() override {
        fs::create_directories("Resources/Imnodes");
        world = std::make_shared<BKCS::World>();
        Serializer::Instance().SetWorld(world.get());
        BK::IdManager::Instance().Reset();
        manager = std::make_unique<BlackboardManager>(world.get());
        BlackboardManager::Install(manager.get());
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
        BK::VisualScripting::RegisterEventNodes(*manager);
    }
    // The base class goes first, while the manager its windows work on still exists. The
    // serializer was handed a raw pointer to the world, so it is cleared here rather than left to
    // dangle into the next test.
    void TearDown() override {
        EditorGui::TearDown();
        manager.reset();
        BK::IdManager::Instance().Reset();
        Serializer::Instance().SetWorld(nullptr);
    }

    // The cast gives null both when no window has this name and when the one found is of another
    // type, so the one check covers both.
    BlackboardEditor& Window() {
        auto* window = dynamic_cast<BlackboardEditor*>(editor->FindWindow("BlackboardEditor"));
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // Pins, items and node rectangles are known only once they have been drawn, so this must run
    // before Pin, Item or a Click on one of the blackboard windows.
    void Open() {
        Window().open = true;
        Frame(3);
    }

    // Gives the centre as recorded when the pin was last drawn; after moving a node, run a frame
    // before asking. EXPECT is used because the fatal ASSERT macros work only in functions
    // returning void.
    ImVec2 Pin(int attribute) {
        ImVec2 centre;
        ImU32 colour = 0;
        EXPECT_TRUE(Nodes::DrawnPin(attribute, &centre, &colour)) << attribute;
        return centre;
    }
    ImU32 PinColour(int attribute) {
        ImVec2 centre;
        ImU32 colour = 0;
        EXPECT_TRUE(Nodes::DrawnPin(attribute, &centre, &colour)) << attribute;
        return colour;
    }
    ImU32 TitleColour(int node) {
        ImU32 colour = 0;
        EXPECT_TRUE(Nodes::DrawnTitleBarColour(node, &colour)) << node;
        return colour;
    }

    using EditorGui::Click;
    // An overload declared here would hide the base class's Click, so the using line above brings
    // the form with window and label back into view.
    void Click(const std::string& label) { EditorGui::Click("Method Viewer", label); }

    // Each change of mouse state gets a frame of its own, since ImGui compares input between
    // frames: the cursor must rest on the source before the press, and move while the button is
    // held, to count as a drag. From x 100 to x 500 the steps are 200, 300, 400 and 500, so the
    // last one is exactly on the target before the release.
    void Drag(ImVec2 from, ImVec2 to) {
        IO().MousePos = from;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        for (int step = 1; step <= 4; ++step) {
            IO().MousePos = ImVec2(from.x + (to.x - from.x) * step / 4.0f, from.y + (to.y - from.y) * step / 4.0f);
            Frame();
        }
        IO().MouseDown[0] = false;
        Frame();
    }

    // Button 0 is the left and 1 the right mouse button. The second frame after the release lets a
    // menu opened by the click get past its hidden first frame, so its items can be looked up
    // straight away.
    void ClickAtWith(ImVec2 at, int button) {
        IO().MousePos = at;
        Frame();
        IO().MouseDown[button] = true;
        Frame();
        IO().MouseDown[button] = false;
        Frame(2);
    }

    // A point of the node canvas, as shares of its width and height.
    ImVec2 OnCanvas(float u, float v) {
        // The canvas rectangle is that of the last frame, in screen coordinates. With a canvas
        // from x 200 to x 1000, u = 0.6 gives 200 + 0.6 * 800 = 680; 0 and 1 are the left and
        // right edges.
        const BK::Editor::DrawnItem& canvas = Item("BlackboardEditor", "Node Canvas");
        return ImVec2(canvas.min.x + u * (canvas.max.x - canvas.min.x),
                      canvas.min.y + v * (canvas.max.y - canvas.min.y));
    }

    // Only the front message is read, and an empty string means that no popup is waiting. Tests
    // clear the list between steps, or an old message would be taken for the new one.
    std::string Popup() const { return editor->popUps->empty() ? "" : editor->popUps->front()->GetMessage(); }

    // Owned here, while Install was given only a raw pointer. It has to outlive the editor, which
    // is why TearDown frees it after the base class has finished.
    std::unique_ptr<BlackboardManager> manager;
};

TEST_F(BlackboardEditorGui, ItsWindowsOpenDockedAsTabsOfTheCentreAndTheSideRegions) {
    using BK::Editor::DockRegion;
    Open();
    struct Case {
        const char* title;
        DockRegion region;
        const char* behind;  // the window whose tab it shares, open and not drawn
    };
    for (const Case& c :
         {Case{"BlackboardEditor", DockRegion::Centre, "Editor Game Window"},
          Case{"Blackboard Data", DockRegion::Left, "Hierarchy"},
          Case{"Function Search", DockRegion::Right, "Inspector"},
          Case{"Data Inspector", DockRegion::Right, "Profiler"}, Case{"Node List", DockRegion::Bottom, "File Browser"},
          Case{"Method Viewer", DockRegion::Bottom, "Graphics Settings"}}) {
        ImVec2 min, max, regionMin, regionMax;
        ASSERT_TRUE(editor->dock.WindowRect(c.title, min, max)) << c.title;
        editor->dock.RegionRect(c.region, regionMin, regionMax);
        // The window has only to lie within its region, not to fill it.
        EXPECT_TRUE(min.x >= regionMin.x && min.y >= regionMin.y && max.x <= regionMax.x && max.y <= regionMax.y)
            << c.title;
        const ImGuiWindow* window = ImGui::FindWindowByName(c.title);
        ASSERT_TRUE(window && window->Active) << c.title;
        // The dock's rectangle and the position ImGui really used are separate records. Comparing
        // them to within a pixel shows that the window was placed by the dock and not just entered
        // in its table.
        EXPECT_NEAR(window->Pos.x, min.x, 1.0f) << c.title;
        EXPECT_NEAR(window->Pos.y, min.y, 1.0f) << c.title;
        // Covered is not closed: the other window keeps a tab in the dock space although its
        // contents are not drawn.
        EXPECT_NE(BK::Editor::ItemRegistry::Find("DockSpace", c.behind), nullptr) << "a tab for " << c.behind;
        EXPECT_FALSE(WindowDrawn(c.behind)) << c.behind;
    }
    EXPECT_TRUE(WindowDrawn("Logger")) << "the log keeps its pane";
    // FindWindow takes the window's registered name, "GameWindow", whereas the tab and the drawn
    // window go by the title "Editor Game Window". Its open flag stays set while another tab
    // covers it.
    EXPECT_TRUE(editor->FindWindow("GameWindow")->open);

    // Closed, the windows it covered show again, without tab bars.
    Window().open = false;
    // The flag takes effect when the next frame is drawn, so one has to pass before the covered
    // windows are looked for.
    Frame();
    for (const char* title : {"Editor Game Window", "Hierarchy", "Inspector", "Profiler", "File Browser"})
        EXPECT_TRUE(WindowDrawn(title)) << title;
    EXPECT_EQ(BK::Editor::ItemRegistry::Find("DockSpace", "Editor Game Window"), nullptr);
}

TEST_F(BlackboardEditorGui, NodesOfEachKindAreDrawnWithTheirColoursAndDistinctAttributeIds) {
    const uint16_t board = 0;
    auto speed = manager->AddVariable(board, "Speed", 3);
    // A variable node is drawn only while active. This one is switched on and "Hidden" is left as
    // AddVariable made it, to have one of each.
    speed->active = true;
    auto hidden = manager->AddVariable(board, "Hidden", 1.0f);
    auto branch = manager->CreateFunctionNode(board, "Branch");
    auto onUpdate = manager->CreateEventNode(board, "OnUpdate");
    auto jump = manager->CreateMethod("Jump");
    // The input is declared before the trigger node is created, so the trigger starts with a
    // matching data pin, which is read further down as inputs[0].
    manager->AddMethodInput<float>(*jump, "speed");
    auto trigger = manager->CreateTriggerNode(board, "Jump");
    auto method = manager->CreateMethodNode(board, "Jump");
    ASSERT_TRUE(speed && hidden && branch && onUpdate && trigger && method);
    Open();

    struct Case {
        int node;
        unsigned title;
    };
    // Colours are packed as ImGui does by default, with alpha in the top byte, then blue, green
    // and red: 0xff0000ff is opaque red and 0xff003200 a dark green with a green share of 0x32.
    for (const Case& c : {Case{speed->id, 0xff003200}, Case{branch->id, 0xff0000ff}, Case{onUpdate->id, 0xff003c3c},
                          Case{trigger->id, 0xff001e96}, Case{method->id, 0xff960096}})
        EXPECT_EQ(TitleColour(c.node), c.title) << c.node;
    ImVec2 min, max;
    EXPECT_FALSE(Nodes::DrawnNodeRect(hidden->id, &min, &max)) << "an inactive variable is not drawn";

    // Branch: flow input f0, flow outputs f0 + 1 and f1 + 1; the event's flow output is its pin.
    const int f0 = branch->flowPins[0].id, f1 = branch->flowPins[1].id;
    for (const int attribute :
         {f0, f0 + 1, f1 + 1, onUpdate->flowPins[0].id, trigger->flowPins[0].id + 1, method->flowPins[0].id})
        EXPECT_EQ(PinColour(attribute), BlackboardEditor::FlowPinColour) << attribute;
    EXPECT_LT(Pin(f0).x, Pin(f0 + 1).x) << "the flow input on the left, the outputs on the right";
    // Data pins take whatever pin colour the canvas style currently holds, unlike flow pins, which
    // have a fixed colour of their own.
    EXPECT_EQ(PinColour(branch->inputs[0].id), Nodes::CurrentColour(Nodes::Colour::Pin));
    EXPECT_EQ(PinColour(trigger->inputs[0].id), Nodes::CurrentColour(Nodes::Colour::Pin));
    // Attribute ids share one number space across every node on the canvas. Were two pins drawn
    // with the same id, the canvas could not tell which one a link or a click belongs to.
    EXPECT_TRUE(Nodes::DuplicateAttributes().empty());
}

// Where nodes overlap, a later kind lies on top whatever the node ids: variables lowest, then
// function, event and trigger nodes, method nodes highest. Placed lowest kind first, so that the
// node table's own order (largest id first) would stack them the other way round.
TEST_F(BlackboardEditorGui, NodesOfLaterKindsLieOnTopWhereTheyOverlap) {
    const uint16_t board = 0;
    auto score = manager->AddVariable(board, "Score", 1.0f);
    auto add = manager->CreateFunctionNode(board, "Addition Float");
    auto onUpdate = manager->CreateEventNode(board, "OnUpdate");
    manager->CreateMethod("Jump");
    auto trigger = manager->CreateTriggerNode(board, "Jump");
    auto method = manager->CreateMethodNode(board, "Jump");
    ASSERT_TRUE(score && add && onUpdate && trigger && method);
    score->active = true;
    Open();
    // Listed from the top of the expected stack to the bottom, the reverse of the order of
    // creation above.
    const std::shared_ptr<BK::BBNode> topDown[] = {method, trigger, onUpdate, add, score};
    for (const auto& node : topDown)
        Nodes::SetNodeGridSpacePos(node->id, ImVec2(200.0f, 100.0f));
    Frame(2);
    ImVec2 min, max;
    ASSERT_TRUE(Nodes::DrawnNodeRect(score->id, &min, &max));
    // All five nodes have the same origin, so a point five pixels inside the corner of the lowest
    // one lies inside the others too, and the mouse need not move again.
    IO().MousePos = ImVec2(min.x + 5.0f, min.y + 5.0f);
    for (const auto& node : topDown) {
        // Hovering is worked out while drawing, so the node hidden by the previous pass must be
        // gone from a new frame before the question is asked. The answers run method, trigger,
        // event, function and last the variable.
        Frame();
        int hovered = -1;
        ASSERT_TRUE(Nodes::IsNodeHovered(&hovered)) << node->name;
        EXPECT_EQ(hovered, node->id) << node->name;
        node->active = false;  // hidden, it uncovers the next one down
    }
}

TEST_F(BlackboardEditorGui, ALookedUpBoardThatDoesNotExistIsReportedNotCreatedAndAnotherCanBeChosen) {
    Open();
    // No board has this id. It is set directly, without ChooseBoard, so the window first meets the
    // missing board while drawing.
    Window().currentBoardId = 77;
    ::testing::internal::CaptureStdout();
    Frame(3);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "BOARD NOT FOUND\n") << "reported once, not every frame";
    EXPECT_EQ(manager->Boards().size(), 1u);
    // The lookup must leave the table as it was: a map read with operator[] would have inserted an
    // empty entry for 77 and the count above would be 2.
    EXPECT_EQ(manager->GetBoard(77), nullptr);

    // The board list is still there to choose another board with.
    Click("Blackboard Data", "##BLACKBOARDLIST");
    Frame(2);  // a new popup is hidden for a frame while it takes its size
    const BK::Editor::DrawnItem* board = nullptr;
    // ImGui names the popup of a combo box with the prefix "##Combo", and rfind at position 0
    // tests for just that prefix. Without it, the same text drawn in another window could be
    // picked instead of the list entry.
    for (const auto& item : BK::Editor::ItemRegistry::Items()) {
        if (item.label == "DefaultBB" && item.window.rfind("##Combo", 0) == 0)
            board = &item;
    }
    ASSERT_NE(board, nullptr);
    // The pointer leads into the registry of the last frame. The centre is worked out before
    // ClickAt draws the next one, and the pointer is not used afterwards.
    ClickAt(Centre(*board));
    Frame();
    EXPECT_EQ(Window().currentBoardId, 0);
    EXPECT_NE(BK::Editor::ItemRegistry::Find("BlackboardEditor", "Node Canvas"), nullptr);
}

TEST_F(BlackboardEditorGui, ABoardLinkedOnTheCanvasIsSavedAndLoadedBackWithItsLayout) {
    const uint16_t board = 0;
    auto score = manager->AddVariable(board, "Score", 1.0f);
    score->active = true;
    auto add = manager->CreateFunctionNode(board, "Addition Float");
    Open();
    // The nodes are set well apart and drawn again, so that the pin centres read below belong to
    // the new positions and neither node covers the other's pins.
    Nodes::SetNodeGridSpacePos(score->id, ImVec2(40.0f, 60.0f));
    Nodes::SetNodeGridSpacePos(add->id, ImVec2(320.0f, 140.0f));
    Frame(2);

    // Both centres are read before the drag begins. Whichever way a link is stored, the output
    // must come out as its start and the input as its end, which the checks below rely on.
    Drag(Pin(score->outputs[0].id), Pin(add->inputs[0].id));
    ASSERT_EQ(manager->Links(board).size(), 1u);
    EXPECT_EQ(manager->Links(board)[0].start, score->outputs[0].id);
    EXPECT_EQ(manager->Links(board)[0].end, add->inputs[0].id);
    // One output may feed several inputs, so the second link is added beside the first and does
    // not replace it.
    Drag(Pin(score->outputs[0].id), Pin(add->inputs[1].id));
    ASSERT_EQ(manager->Links(board).size(), 2u);

    // Ctrl and a click on the first link detaches it; the second moves down to index 0.
    const ImVec2 from = Pin(score->outputs[0].id), to = Pin(add->inputs[0].id);
    // The click must land on the curve as drawn, so the same curve is rebuilt here: its control
    // points lie level with the pins, half the horizontal distance away but at least 40 pixels.
    // For pins at (0, 0) and (200, 100) the reach is 100, and the point at 0.2 is about (49.6,
    // 10.4).
    const float reach = std::max((to.x - from.x) * 0.5f, 40.0f);
    const ImVec2 onLink = ImBezierCubicCalc(from, ImVec2(from.x + reach, from.y), ImVec2(to.x - reach, to.y), to, 0.2f);
    IO().KeyCtrl = true;
    ClickAt(onLink);
    // Released again before the next drag, which would otherwise be made with Ctrl held.
    IO().KeyCtrl = false;
    ASSERT_EQ(manager->Links(board).size(), 1u);
    EXPECT_EQ(manager->Links(board)[0].end, add->inputs[1].id);

    // The node is dragged by its title bar.
    ImVec2 min, max;
    ASSERT_TRUE(Nodes::DrawnNodeRect(add->id, &min, &max));
    Drag(ImVec2(min.x + 10.0f, min.y + 5.0f), ImVec2(min.x + 70.0f, min.y + 45.0f));
    // The drag went 60 pixels right and 40 down, so the origin moves from (320, 140) to (380,
    // 180). Where inside the title bar the node was gripped makes no difference.
    EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(add->id).x, 380.0f);
    EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(add->id).y, 180.0f);

    Window().boardPath = "Resources/Boards/Made.board";
    Click("Blackboard Data", "Save");
    EXPECT_EQ(Popup(), "Saved Board");
    editor->popUps->clear();
    ASSERT_TRUE(fs::exists("Resources/Boards/Made.board"));
    // The layout is kept apart from the board file, under a name that contains the board's own
    // name. BeforeInit creates the folder it goes into.
    std::ifstream layoutFile("Resources/Imnodes/imnodes-savefileDefaultBB.txt");
    std::stringstream layout;
    layout << layoutFile.rdbuf();
    // The layout refers to nodes by id, so a loaded board finds its positions again only if its
    // nodes match the ids in this file.
    EXPECT_NE(layout.str().find("[node." + std::to_string(add->id) + "]\norigin=380,180\n"), std::string::npos)
        << layout.str();

    // Forgotten, then loaded back from the file and chosen.
    manager->ResetBoards();
    Frame();
    // The path field still holds the file just saved, so Load reads that one.
    Click("Blackboard Data", "Load");
    EXPECT_EQ(Popup(), "Loaded Board");
    editor->popUps->clear();
    std::shared_ptr<BK::Blackboard> loaded;
    // The board is found by its path, so the test does not depend on which id it was given on
    // loading. The same goes for the node's id, which is read afresh below.
    for (const auto& [id, candidate] : manager->Boards()) {
        if (candidate->path == "Resources/Boards/Made.board")
            loaded = candidate;
    }
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->nodes.Of<BK::FunctionNode>().size(), 1u);
    // The loaded board keeps its name, so its layout file is the one just written.
    Window().ChooseBoard(loaded->boardId);
    Frame(2);
    // An empty message here means that choosing the board and reading its layout raised no
    // complaint.
    EXPECT_EQ(Popup(), "");
    const int addId = loaded->nodes.Of<BK::FunctionNode>().front()->id;
    EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(addId).x, 380.0f);
    EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(addId).y, 180.0f);
    ASSERT_EQ(manager->Links(loaded->boardId).size(), 1u);
    EXPECT_TRUE(Nodes::DrawnNodeRect(addId, &min, &max));

    Click("Blackboard Data", "Load");
    EXPECT_EQ(Popup(), "") << "a path already loaded is not loaded twice";
}

TEST_F(BlackboardEditorGui, SavingStaysInsideTheResourceFolderAndAsksBeforeOverwriting) {
    Open();
    // One path for each way out of the folder: climbing directly, starting with Resources/ and
    // then climbing, which a plain prefix test would let through, and an absolute path. The last
    // one stays inside but names no file.
    for (const char* path : {"../outside.board", "Resources/../outside.board", "/tmp/outside.board", "Resources/"}) {
        Window().boardPath = path;
        Click("Blackboard Data", "Save");
        EXPECT_NE(Popup().find("saved under Resources/"), std::string::npos) << path;
        editor->popUps->clear();
    }
    EXPECT_FALSE(fs::exists("../outside.board"));

    fs::create_directories("Resources/Boards");
    // The stream is a temporary and closes at the end of the statement, so the four bytes are on
    // disk before Save looks for the file.
    std::ofstream("Resources/Boards/Other.board") << "keep";
    Window().boardPath = "Resources/Boards/Other.board";
    Click("Blackboard Data", "Save");
    EXPECT_EQ(Popup(), "Overwrite Resources/Boards/Other.board?");
    std::ifstream kept("Resources/Boards/Other.board");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep") << "nothing written before the answer";
    // Confirm stands for the user's yes. Only now may the file be replaced, and a size other than
    // the four bytes of "keep" shows that it was.
    editor->popUps->front()->Confirm();
    EXPECT_NE(fs::file_size("Resources/Boards/Other.board"), 4u);
}

TEST_F(BlackboardEditorGui, ActionDeleteRemovesTheNodeAndItsLinksOnly) {
    const uint16_t board = 0;
    auto score = manager->AddVariable(board, "Score", 1.0f);
    score->active = true;
    auto add = manager->CreateFunctionNode(board, "Addition Float");
    // A second node of the same name, linked to the same output, shows whether deletion goes by id
    // or by name.
    auto same = manager->CreateFunctionNode(board, "Addition Float");
    // The links are made through the manager, since drawing them with the mouse is not under test
    // here.
    ASSERT_TRUE(manager->CreateLink(board, score->outputs[0].id, add->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(board, score->outputs[0].id, same->inputs[0].id));
    Open();
    // Spread out so that the right click below can hit only one node.
    Nodes::SetNodeGridSpacePos(score->id, ImVec2(40.0f, 60.0f));
    Nodes::SetNodeGridSpacePos(add->id, ImVec2(320.0f, 40.0f));
    Nodes::SetNodeGridSpacePos(same->id, ImVec2(320.0f, 240.0f));
    Frame(2);

    ImVec2 min, max;
    ASSERT_TRUE(Nodes::DrawnNodeRect(add->id, &min, &max));
    IO().MousePos = ImVec2(min.x + 10.0f, min.y + 5.0f);
    Frame();
    IO().MouseDown[1] = true;
    Frame();
    IO().MouseDown[1] = false;
    Frame(2);
    const BK::Editor::DrawnItem* item = nullptr;
    // The menu is a popup whose window name the test does not know, so its entry is looked up by
    // label over all windows.
    for (const auto& drawn : BK::Editor::ItemRegistry::Items()) {
        if (drawn.label == "Delete")
            item = &drawn;
    }
    ASSERT_NE(item, nullptr) << "the node's menu is open";
    ClickAt(Centre(*item));

    const auto& nodes = manager->GetBoard(board)->nodes;
    // Node ids are looked up per kind: Find returns nothing if the id is absent among nodes of the
    // type asked for.
    EXPECT_FALSE(nodes.Find<BK::FunctionNode>(add->id));
    EXPECT_TRUE(nodes.Find<BK::FunctionNode>(same->id)) << "a node of the same name stays";
    EXPECT_TRUE(manager->GetBoard(board)->nodes.Find<BK::VariableNode>(score->id));
    ASSERT_EQ(manager->Links(board).size(), 1u);
    EXPECT_EQ(manager->Links(board)[0].end, same->inputs[0].id);
    // The node has already left the board, but the drawn rectangles still describe the earlier
    // frame until a new one is drawn.
    Frame();
    EXPECT_FALSE(Nodes::DrawnNodeRect(add->id, &min, &max));
}

// The labels of the items of one window drawn in the last frame.
std::vector<std::string> Labels(const std::string& window) {
    // The registry's order is kept, so a caller can compare the sequence of the labels as well as
    // their presence.
    std::vector<std::string> labels;
    for (const auto& item : BK::Editor::ItemRegistry::Items()) {
        if (item.window == window)
            labels.push_back(item.label);
    }
    return labels;
}

// Searches every window, for popups whose window name is not known. The last match wins and null
// means that nothing with this label was drawn. The pointer leads into the registry, so use it
// before the next frame.
const BK::Editor::DrawnItem* AnyItem(const std::string& label) {
    const BK::Editor::DrawnItem* found = nullptr;
    for (const auto& item : BK::Editor::ItemRegistry::Items()) {
        if (item.label == label)
            found = &item;
    }
    return found;
}

TEST_F(BlackboardEditorGui, FunctionSearchListsPrototypesByPrefixAndDragsThemOntoTheCanvas) {
    Open();
    Click("Function Search", "Functions");
    // Types a search text, draws a frame with it and returns the prototypes then listed. Labels
    // that are not prototype names, such as those of headings and buttons, are dropped. The buffer
    // has a fixed size, and snprintf keeps the text inside it and terminated.
    auto listed = [this](const char* search) {
        std::snprintf(Window().searchText, sizeof(Window().searchText), "%s", search);
        Frame();
        std::vector<std::string> names;
        for (const std::string& label : Labels("Function Search")) {
            if (manager->FunctionPrototypes().contains(label))
                names.push_back(label);
        }
        return names;
    };
    std::vector<std::string> expected;
    for (const auto& [name, prototype] : manager->FunctionPrototypes()) {
        if (name.rfind("Set", 0) == 0)
            expected.push_back(name);
    }
    // With no prototype of this prefix both lists would be empty and the comparison below would
    // pass without testing anything.
    ASSERT_FALSE(expected.empty());
    // Both sides are compared in order, so the window must list the prototypes in the manager's
    // own map order.
    EXPECT_EQ(listed("Set"), expected);
    EXPECT_TRUE(listed("set").empty()) << "the prefix is case-sensitive";
    EXPECT_EQ(listed("").size(), manager->FunctionPrototypes().size());

    // Called only for its effect: the filtered list is drawn, and the item's rectangle read next
    // is its place in that list.
    listed("Addition Float");
    const ImVec2 drop(700.0f, 400.0f);
    Drag(Centre(Item("Function Search", "Addition Float")), drop);
    const auto nodes = manager->GetBoard(0)->nodes.Of<BK::FunctionNode>();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes.front()->name, "Addition Float");
    const ImVec2 placed = Nodes::GetNodeScreenSpacePos(nodes.front()->id);
    // The node's origin lands exactly under the cursor in screen coordinates, whatever the canvas
    // offset or panning.
    EXPECT_FLOAT_EQ(placed.x, drop.x);
    EXPECT_FLOAT_EQ(placed.y, drop.y);
}

TEST_F(BlackboardEditorGui, TheCanvasPaletteCreatesANodeWhereItOpened) {
    manager->CreateMethod("Jump");
    Open();
    const ImVec2 opened(600.0f, 300.0f);
    // The point is bare canvas, since the board has no nodes yet; over a node the right click
    // opens the node's menu instead.
    ClickAtWith(opened, 1);
    const auto* triggers = AnyItem("Triggers");
    ASSERT_NE(triggers, nullptr) << "the palette is open";
    // Resting the mouse on a submenu entry is enough to open it, without a click, but its items
    // need a few frames to appear.
    IO().MousePos = Centre(*triggers);
    Frame(3);
    const auto* jump = AnyItem("Jump");
    ASSERT_NE(jump, nullptr);
    ClickAt(Centre(*jump));
    const auto nodes = manager->GetBoard(0)->nodes.Of<BK::TriggerNode>();
    ASSERT_EQ(nodes.size(), 1u);
    const ImVec2 placed = Nodes::GetNodeScreenSpacePos(nodes.front()->id);
    // The mouse has since moved to the menu entry, so the position must have been remembered when
    // the palette opened and not read at the final click.
    EXPECT_FLOAT_EQ(placed.x, opened.x);
    EXPECT_FLOAT_EQ(placed.y, opened.y);

    // Labels: unknown categories are not listed, unknown subcategories and groups are "Others".
    using E = BlackboardEditor;
    EXPECT_STREQ(E::FunctionCategoryLabel(4), "Events");
    EXPECT_EQ(E::FunctionCategoryLabel(9), nullptr);
    EXPECT_STREQ(E::FunctionSubcategoryLabel(1), "Others");
    EXPECT_STREQ(E::FunctionSubcategoryLabel(8), "Others");
    EXPECT_STREQ(E::FunctionSubcategoryLabel(7), "Validity");
    EXPECT_STREQ(E::EventGroupLabel(5), "Others");
    EXPECT_STREQ(E::EventSubgroupLabel(2), "Down");
}

TEST_F(BlackboardEditorGui, NodeListPansToANodeAndActionClonesIt) {
    auto add = manager->CreateFunctionNode(0, "Addition Float");
    auto hidden = manager->AddVariable(0, "Hidden", 1.0f);
    Open();
    Nodes::SetNodeGridSpacePos(add->id, ImVec2(120.0f, 80.0f));
    Frame(2);
    Click("Node List", "Variables");
    ASSERT_NE(BK::Editor::ItemRegistry::Find("Node List", "Hidden"), nullptr) << "inactive variables are listed";
    Click("Node List", "Functions");
    Click("Node List", "Addition Float");
    // Panning is the node's grid position negated, so (120, 80) gives (-120, -80) and the node
    // arrives at the canvas origin.
    EXPECT_FLOAT_EQ(Nodes::GetPanning().x, -120.0f);
    EXPECT_FLOAT_EQ(Nodes::GetPanning().y, -80.0f);
    // Panning is put back and redrawn before the node's rectangle is read, as that rectangle moves
    // with it.
    Nodes::SetPanning(ImVec2(0.0f, 0.0f));
    Frame(2);

    ImVec2 min, max;
    ASSERT_TRUE(Nodes::DrawnNodeRect(add->id, &min, &max));
    ClickAtWith(ImVec2(min.x + 10.0f, min.y + 5.0f), 1);
    const auto* clone = AnyItem("Clone");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(AnyItem("Triggers"), nullptr) << "the palette stays closed over a node";
    ClickAt(Centre(*clone));
    const auto nodes = manager->GetBoard(0)->nodes.Of<BK::FunctionNode>();
    ASSERT_EQ(nodes.size(), 2u);
    for (const auto& node : nodes)
        EXPECT_EQ(node->name, "Addition Float");
}

// Several nodes may show variables of one name, so all of them are returned. Only nodes in the
// board's own table are searched, not the variables held by entity instances.
std::vector<std::shared_ptr<BK::VariableNode>> NodesNamed(const BK::Blackboard& board, const std::string& name) {
    std::vector<std::shared_ptr<BK::VariableNode>> found;
    for (const auto& node : board.nodes.Of<BK::VariableNode>()) {
        if (node->name == name)
            found.push_back(node);
    }
    return found;
}

TEST_F(BlackboardEditorGui, ActionCloneOfAVariableNodeShowsTheSameValueInANodeOfItsOwn) {
    auto score = manager->AddVariable(0, "Score", 2.5f);
    score->active = true;
    Open();
    Nodes::SetNodeScreenSpacePos(score->id, ImVec2(500.0f, 200.0f));
    Frame(2);
    ImVec2 min, max;
    ASSERT_TRUE(Nodes::DrawnNodeRect(score->id, &min, &max));
    ClickAtWith(ImVec2(min.x + 10.0f, min.y + 5.0f), 1);
    const auto* clone = AnyItem("Clone");
    ASSERT_NE(clone, nullptr);
    ClickAt(Centre(*clone));
    const auto scores = NodesNamed(*manager->GetBoard(0), "Score");
    ASSERT_EQ(scores.size(), 2u);
    // The order of nodes in the table is not relied on: whichever of the two is not the original
    // is the clone.
    const auto copy = scores[0] == score ? scores[1] : scores[0];
    // This compares which value object the nodes hold, not the number in it, so two separate
    // values of 2.5 would fail.
    EXPECT_EQ(copy->value, score->value) << "the clone shows the variable's own value";
    // Pins are not shared even though the value is, so each node can be linked by itself.
    EXPECT_NE(copy->outputs[0].id, score->outputs[0].id);
    EXPECT_TRUE(copy->active);
    Frame(2);
    EXPECT_TRUE(Nodes::DrawnNodeRect(copy->id, &min, &max));
    EXPECT_TRUE(Nodes::DuplicateAttributes().empty());
}

TEST_F(BlackboardEditorGui, AVariableDroppedAgainOrFromAnEntityGetsAFurtherNodeOverItsValue) {
    auto score = manager->AddVariable(0, "Score", 2.5f);
    // The instance is made after Score was added and gets a variable of that name too, which is
    // looked up below.
    auto entity = manager->CreateBlackboardData(manager->GetBoard(0), 7);
    auto add = manager->CreateFunctionNode(0, "Addition Float");
    Open();
    Click("Blackboard Data", "ShowAvailable");
    Click("Blackboard Data", "float");
    const BK::Blackboard& board = *manager->GetBoard(0);

    Drag(Centre(Item("Blackboard Data", "Score")), ImVec2(700.0f, 200.0f));
    // The count stays at one because the first drop only activates the node that AddVariable had
    // already put on the board. A new node is needed only from the second drop on.
    ASSERT_EQ(NodesNamed(board, "Score").size(), 1u) << "the first drop shows the board's node";
    EXPECT_TRUE(score->active);
    Drag(Centre(Item("Blackboard Data", "Score")), ImVec2(700.0f, 400.0f));
    auto scores = NodesNamed(board, "Score");
    ASSERT_EQ(scores.size(), 2u);
    const auto further = scores[0] == score ? scores[1] : scores[0];
    EXPECT_EQ(further->value, score->value);
    EXPECT_TRUE(further->active);
    EXPECT_FLOAT_EQ(Nodes::GetNodeScreenSpacePos(further->id).y, 400.0f);
    Frame(2);
    EXPECT_TRUE(Nodes::DuplicateAttributes().empty());
    Drag(Pin(further->outputs[0].id), Pin(add->inputs[0].id));
    EXPECT_EQ(manager->Links(0).size(), 1u) << "linked like any variable node";

    // An entity's variable has its own value; its node outlives the instance it shows.
    BK::VariableNode* own = entity->FindVariable("Score");
    ASSERT_NE(own, nullptr);
    // A number unlike the board's 2.5 makes it plain later whose value a node shows.
    own->value->Set<float>(9.0f);
    // The list shows the variables of the chosen instance, so the next drag takes the entity's
    // Score and not the board's.
    Window().currentDataId = entity->dataId;
    Frame(2);
    Drag(Centre(Item("Blackboard Data", "Score")), ImVec2(900.0f, 300.0f));
    scores = NodesNamed(board, "Score");
    ASSERT_EQ(scores.size(), 3u);
    std::shared_ptr<BK::VariableNode> shown;
    for (const auto& node : scores) {
        if (node->value == own->value)
            shown = node;
    }
    ASSERT_NE(shown, nullptr);
    // The window goes back to the board's own instance first, so it is not left showing data that
    // is about to be removed.
    Window().currentDataId = 0;
    manager->RemoveBlackboardData(0, entity->dataId);
    // With the instance removed and this last handle dropped, the node on the board must itself
    // keep the value alive. The pointer "own" may no longer be used from here on.
    entity.reset();
    EXPECT_FLOAT_EQ(shown->value->Get<float>(), 9.0f);
    Frame(2);

    // Saved and read back: the further nodes stay, over the loaded variable's value.
    Window().boardPath = "Resources/Boards/Shared.board";
    Click("Blackboard Data", "Save");
    ASSERT_EQ(Popup(), "Saved Board");
    manager->ResetBoards();
    const auto loaded = manager->LoadBoard("Resources/Boards/Shared.board");
    ASSERT_NE(loaded, nullptr);
    scores = NodesNamed(*loaded, "Score");
    ASSERT_EQ(scores.size(), 3u);
    // After loading, all three nodes share one value, including the one that showed the entity's,
    // since that instance had already been removed.
    for (const auto& node : scores)
        EXPECT_EQ(node->value, scores[0]->value);
    EXPECT_EQ(manager->Links(loaded->boardId).size(), 1u);
}

TEST_F(BlackboardEditorGui, TheAddVariablePanelAddsToEveryInstanceAndShowsTheTypesHeader) {
    manager->CreateBlackboardData(manager->GetBoard(0), 5);  // an entity's instance
    Open();
    BlackboardEditor& window = Window();
    // The type is looked up by name and turned into an index, so the test does not depend on the
    // order of the type list.
    const auto type = std::find(window.typeNames.begin(), window.typeNames.end(), "int");
    ASSERT_NE(type, window.typeNames.end());
    window.typeIndex = static_cast<int>(type - window.typeNames.begin());
    // The panel keeps a default for each type, and a new variable starts from the one of its type.
    // The 5 set here is what the entity's variable is checked for below.
    window.defaultValues.at(BK::TypeIdOf<int>())->Set<int>(5);

    struct Case {
        const char* name;
        bool addShown;
    };
    // The button is decided while drawing, so each name needs a frame of its own. "Speed" comes
    // last because it is the name left in the field for the click on Add.
    for (const Case& c : {Case{"   ", false}, Case{"\t\t", false}, Case{" \t", true}, Case{"Speed", true}}) {
        window.newVariableName = c.name;
        Frame();
        EXPECT_EQ(BK::Editor::ItemRegistry::Find("Blackboard Data", "Add") != nullptr, c.addShown) << c.name;
    }
    Click("Blackboard Data", "Add");
    EXPECT_TRUE(window.newVariableName.empty());
    // Index 0 is the board's own instance and index 1 the entity's, in order of creation.
    const auto* instances = manager->Instances(0);
    ASSERT_EQ(instances->size(), 2u);
    BK::VariableNode* own = instances->at(0)->FindVariable("Speed");
    BK::VariableNode* entity = instances->at(1)->FindVariable("Speed");
    ASSERT_TRUE(own && entity);
    EXPECT_NE(own, entity) << "each instance has its own node";
    EXPECT_EQ(entity->value->Get<int>(), 5);
    EXPECT_TRUE(manager->GetBoard(0)->nodes.Find<BK::VariableNode>(own->id));
    // Only the board's own variable has a place in its node table. The entity's belongs to its
    // instance and becomes a node on the canvas only when it is dropped there.
    EXPECT_FALSE(manager->GetBoard(0)->nodes.Find<BK::VariableNode>(entity->id));
    EXPECT_TRUE(window.headerVisible.at("int"));

    // Headers follow ascending type ids; unsupported types never show.
    Frame();  // the "Add" button has gone: the buttons below moved up
    Click("Blackboard Data", "ShowAll");
    std::vector<std::string> headers;
    for (const std::string& label : Labels("Blackboard Data")) {
        if (std::find(window.typeNames.begin(), window.typeNames.end(), label) != window.typeNames.end())
            headers.push_back(label);
    }
    const std::vector<std::string> order = {"std::string", "Mat4", "Vec4",   "Mat3",  "Mat2",
                                            "Vec3",        "int",  "double", "float", "bool"};
    // Keeping just the names that were drawn, in the order given above, makes the comparison one
    // of order alone. The count checked after it keeps a nearly empty list from passing.
    std::vector<std::string> expected;
    for (const std::string& name : order) {
        if (std::find(headers.begin(), headers.end(), name) != headers.end())
            expected.push_back(name);
    }
    EXPECT_EQ(headers, expected);
    EXPECT_GE(headers.size(), 4u);
    Click("Blackboard Data", "HideAll");
    EXPECT_EQ(BK::Editor::ItemRegistry::Find("Blackboard Data", "int"), nullptr);
}

TEST_F(BlackboardEditorGui, AVariableIsDraggedOntoTheCanvasInspectedAndDeletedWithItsLinks) {
    auto score = manager->AddVariable(0, "Score", 2.5f);
    auto add = manager->CreateFunctionNode(0, "Addition Float");
    Open();
    Click("Blackboard Data", "ShowAvailable");
    Click("Blackboard Data", "float");
    ASSERT_NE(BK::Editor::ItemRegistry::Find("Blackboard Data", "Score"), nullptr);
    EXPECT_FALSE(score->active);

    const ImVec2 drop(800.0f, 450.0f);
    Drag(Centre(Item("Blackboard Data", "Score")), drop);
    EXPECT_TRUE(score->active);
    EXPECT_FLOAT_EQ(Nodes::GetNodeScreenSpacePos(score->id).x, drop.x);
    Frame(2);
    // Linked so that deleting the variable has something to clean up at the far end.
    ASSERT_TRUE(manager->CreateLink(0, score->outputs[0].id, add->inputs[0].id));

    Click("Blackboard Data", "Score");
    EXPECT_EQ(Window().selectedVariable.get(), score.get());
    ASSERT_NE(BK::Editor::ItemRegistry::Find("Data Inspector", "Inspector Name"), nullptr);

    ClickAtWith(Centre(Item("Blackboard Data", "Score")), 1);
    const auto* remove = AnyItem("Delete Variable");
    ASSERT_NE(remove, nullptr);
    ClickAt(Centre(*remove));
    // The selection must go with the variable, or the inspector would go on editing something
    // deleted.
    EXPECT_EQ(Window().selectedVariable, nullptr);
    EXPECT_FALSE(manager->GetBoard(0)->nodes.Find<BK::VariableNode>(score->id));
    EXPECT_EQ(manager->Instances(0)->at(0)->FindVariable("Score"), nullptr);
    EXPECT_TRUE(manager->Links(0).empty());
    // Linked pins hold plain pointers to each other, so the function's input must be cleared or it
    // would point into the freed node. The frame that follows draws the board in that state.
    EXPECT_EQ(add->inputs[0].linkedPin, nullptr) << "no pin keeps pointing at the deleted variable";
    Frame(2);
}

TEST_F(BlackboardEditorGui, ABoardMadeByDragAndDropRoundTripsThroughItsFiles) {
    auto score = manager->AddVariable(0, "Score", 1.0f);
    Open();
    // Two nodes from the function search and the variable from its list, dropped on the canvas.
    Click("Function Search", "Functions");
    std::snprintf(Window().searchText, sizeof(Window().searchText), "%s", "Addition Float");
    Frame();
    // Positions are shares of the canvas, so they hold for any window size. The functions go one
    // above the other on the right and the variable on the left, which keeps the pins free for the
    // drags below.
    Drag(Centre(Item("Function Search", "Addition Float")), OnCanvas(0.6f, 0.12f));
    std::snprintf(Window().searchText, sizeof(Window().searchText), "%s", "Set Float");
    Frame();
    Drag(Centre(Item("Function Search", "Set Float")), OnCanvas(0.6f, 0.55f));
    Click("Blackboard Data", "ShowAvailable");
    Click("Blackboard Data", "float");
    Drag(Centre(Item("Blackboard Data", "Score")), OnCanvas(0.15f, 0.33f));
    Frame(2);
    const auto functions = manager->GetBoard(0)->nodes.Of<BK::FunctionNode>();
    ASSERT_EQ(functions.size(), 2u);
    std::shared_ptr<BK::FunctionNode> add, set;
    // The conditional yields one of the two pointers itself, so the node is assigned to "set" or
    // to "add" according to its name.
    for (const auto& node : functions)
        (node->name == "Set Float" ? set : add) = node;
    ASSERT_TRUE(add && set && score->active);

    // Linked with the mouse: Score into both, the sum into Set, and Add's flow into Set's.
    Drag(Pin(score->outputs[0].id), Pin(add->inputs[0].id));
    Drag(Pin(score->outputs[0].id), Pin(set->inputs[0].id));
    Drag(Pin(add->outputs[0].id), Pin(set->inputs[1].id));
    // Flow leaves Add by its output side, the pin id plus one, and enters Set by its input side,
    // the plain id.
    Drag(Pin(add->flowPins[0].id + 1), Pin(set->flowPins[0].id));
    ASSERT_EQ(manager->Links(0).size(), 4u);
    // Keyed by name because the loaded nodes are new objects, and each name occurs once on this
    // board. The casts below give the list a single element type.
    std::map<std::string, ImVec2> positions;
    for (const BK::BBNode* node : {static_cast<BK::BBNode*>(add.get()), static_cast<BK::BBNode*>(set.get()),
                                   static_cast<BK::BBNode*>(score.get())})
        positions[node->name] = Nodes::GetNodeGridSpacePos(node->id);

    Window().boardPath = "Resources/Boards/Dropped.board";
    Click("Blackboard Data", "Save");
    EXPECT_EQ(Popup(), "Saved Board");
    editor->popUps->clear();

    // Closed (the manager forgets every board), then loaded back and shown.
    manager->ResetBoards();
    Window().open = false;
    Frame();
    Window().open = true;
    Frame();
    Click("Blackboard Data", "Load");
    std::shared_ptr<BK::Blackboard> loaded;
    for (const auto& [id, board] : manager->Boards()) {
        if (board->path == "Resources/Boards/Dropped.board")
            loaded = board;
    }
    ASSERT_NE(loaded, nullptr);
    Window().ChooseBoard(loaded->boardId);
    Frame(2);
    ASSERT_EQ(loaded->nodes.Of<BK::FunctionNode>().size(), 2u);
    EXPECT_EQ(manager->Links(loaded->boardId).size(), 4u);
    for (const auto& node : loaded->nodes.Of<BK::FunctionNode>()) {
        // The layout file stores whole numbers, so a node dropped at x 412.6 comes back at 412.
        // The expected position is rounded down to match.
        EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(node->id).x, std::floor(positions[node->name].x)) << node->name;
        EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(node->id).y, std::floor(positions[node->name].y)) << node->name;
    }
    for (const auto& node : loaded->nodes.Of<BK::VariableNode>()) {
        if (node->name == "Score") {
            EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(node->id).x, std::floor(positions["Score"].x));
            EXPECT_FLOAT_EQ(Nodes::GetNodeGridSpacePos(node->id).y, std::floor(positions["Score"].y));
        }
    }
    EXPECT_TRUE(Nodes::DuplicateAttributes().empty());
}

TEST_F(BlackboardEditorGui, TheDataListOffersEntityInstancesOnceThereAreAny) {
    Open();
    // Opens the list and returns its entries. The popup stays open, so the caller must close it or
    // choose an entry before calling again.
    auto comboItems = [this] {
        Click("Blackboard Data", "##DataList");
        Frame(2);  // a new popup is hidden for a frame while it takes its size
        std::vector<std::string> labels;
        for (const auto& item : BK::Editor::ItemRegistry::Items()) {
            if (item.window.rfind("##Combo", 0) == 0)
                labels.push_back(item.label);
        }
        return labels;
    };
    EXPECT_EQ(comboItems(), std::vector<std::string>{"0"}) << "the board's own instance alone is listed";
    // Without this the next click on the list would meet the popup that is still open.
    PressKey(ImGuiKey_Escape);
    Frame();

    auto data = manager->CreateBlackboardData(manager->GetBoard(0), 9);
    const std::string id = std::to_string(data->dataId);
    // Once an entity instance exists, the list holds just that one and the board's own "0" is no
    // longer offered.
    EXPECT_EQ(comboItems(), std::vector<std::string>{id});
    for (const auto& item : BK::Editor::ItemRegistry::Items()) {
        if (item.label == id && item.window.rfind("##Combo", 0) == 0) {
            // ClickAt draws new frames and with them refills the registry being looped over, so
            // the loop has to end right after it.
            ClickAt(Centre(item));
            break;
        }
    }
    EXPECT_EQ(Window().currentDataId, data->dataId);
}

TEST_F(BlackboardEditorGui, MethodViewerDeclaresMethodsAddsAndRemovesInputsOnEveryNodeOfTheMethod) {
    // A second board with a trigger of the same method shows that changes to the inputs reach
    // nodes on every board, not just the one on display.
    auto other = manager->CreateBoard("Other", false);
    Open();
    Window().methodName = "Jump";
    Click("Method Viewer", "Create");
    ASSERT_TRUE(manager->MethodPrototypes().contains("Jump"));
    EXPECT_TRUE(Window().methodName.empty());
    Click("Create");  // an empty name declares nothing
    EXPECT_EQ(manager->MethodPrototypes().size(), 1u);

    auto trigger = manager->CreateTriggerNode(0, "Jump");
    auto otherTrigger = manager->CreateTriggerNode(other->boardId, "Jump");
    Click("Method Viewer", "Methods");
    Drag(Centre(Item("Method Viewer", "Jump")), ImVec2(700.0f, 420.0f));
    ASSERT_EQ(manager->GetBoard(0)->nodes.Of<BK::MethodNode>().size(), 1u) << "a dropped method is its entry node";
    auto method = manager->GetBoard(0)->nodes.Of<BK::MethodNode>().front();

    Click("Method Viewer", "Jump");
    EXPECT_EQ(Window().currentMethod, "Jump");
    // Choosing a type adds the input at once, so the name must be in its field beforehand. The
    // field is empty again afterwards, which the last check uses as a sign that the input was
    // taken.
    auto addInput = [this](const char* name, const char* type) {
        std::snprintf(Window().inputName, sizeof(Window().inputName), "%s", name);
        Click("Method Viewer", "Add Input Type");
        Frame(2);  // a new popup is hidden for a frame while it takes its size
        const BK::Editor::DrawnItem* item = nullptr;
        for (const auto& drawn : BK::Editor::ItemRegistry::Items()) {
            if (drawn.label == type && drawn.window.rfind("##Combo", 0) == 0)
                item = &drawn;
        }
        ASSERT_NE(item, nullptr) << type;
        ClickAt(Centre(*item));
        EXPECT_EQ(Window().inputName[0], '\0');
    };
    addInput("dir", "Vec3");
    addInput("speed", "float");
    const auto& prototype = *manager->MethodPrototypes().at("Jump");
    ASSERT_EQ(prototype.inputs.size(), 2u);
    // The stored name carries the full type in brackets, although the list offers it by the short
    // name "Vec3". The remove button further down is labelled from this stored name.
    EXPECT_EQ(prototype.inputs[0].name, "dir (BK::Math::Vec3)");
    for (const BK::TriggerNode* node : {trigger.get(), otherTrigger.get()}) {
        ASSERT_EQ(node->inputs.size(), 2u);
        EXPECT_EQ(node->inputs[1].name, "speed (float)");
    }
    // A method node is where the call enters the graph, so the method's inputs appear on it as
    // outputs, with their types.
    ASSERT_EQ(method->outputs.size(), 2u);
    EXPECT_EQ(method->outputs[0].expectedTypeId, BK::TypeIdOf<BK::Math::Vec3>());

    auto speed = manager->AddVariable(0, "Speed", 1.0f);
    auto where = manager->AddVariable(0, "Where", BK::Math::Vec3(0, 0, 0));
    ASSERT_TRUE(manager->CreateLink(0, where->outputs[0].id, trigger->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(0, speed->outputs[0].id, trigger->inputs[1].id));
    // Noted before the removal: the input moves from index 1 to index 0 but has to keep its id,
    // since the links refer to pins by id.
    const int32_t speedPin = trigger->inputs[1].id;

    Click("Method Viewer", "Method Inputs");
    Click("Method Viewer", "X dir (BK::Math::Vec3)");
    ASSERT_EQ(prototype.inputs.size(), 1u);
    for (const BK::TriggerNode* node : {trigger.get(), otherTrigger.get()}) {
        ASSERT_EQ(node->inputs.size(), 1u) << "nodes never disagree on the argument count";
        EXPECT_EQ(node->inputs[0].name, "speed (float)");
    }
    ASSERT_EQ(method->outputs.size(), 1u);
    EXPECT_EQ(method->outputs[0].name, "speed (float)");
    ASSERT_EQ(manager->Links(0).size(), 1u) << "the removed input's link went, the other stays";
    EXPECT_EQ(manager->Links(0)[0].end, speedPin);
    // Linked pins point at each other by address. Removing "dir" moves "speed" to another place in
    // the list, so the pointers at both ends of the link must be set again.
    EXPECT_EQ(trigger->inputs[0].linkedPin, &speed->outputs[0]);
    EXPECT_EQ(speed->outputs[0].linkedPin, &trigger->inputs[0]) << "relinked over the moved pin";
    EXPECT_EQ(where->outputs[0].linkedPin, nullptr);
}

TEST_F(BlackboardEditorGui, AMethodInputOfThePrototypeHoldsAnIdNoNodeTakes) {
    auto jump = manager->CreateMethod("Jump");
    Open();
    Window().AddMethodInput("Jump", "float", "speed");
    const auto& table = BK::IdManager::Instance().PinTable();
    // An id counts as free both when the table has no entry for it and when its entry is marked as
    // not used.
    auto used = [&table](int32_t id) {
        const auto found = table.find(id);
        return found != table.end() && found->second.used;
    };
    // Nodes made after it, also once the manager has forgotten its boards, take other ids.
    for (const bool reset : {false, true}) {
        if (reset)
            manager->ResetBoards();
        // Read again in each pass, so the check holds even if the reset gave the prototype's input
        // another id.
        const int32_t id = jump->inputs[0].id;
        ASSERT_GE(id, 0);
        EXPECT_TRUE(used(id));
        auto trigger = manager->CreateTriggerNode(0, "Jump");
        auto method = manager->CreateMethodNode(0, "Jump");
        auto branch = manager->CreateFunctionNode(0, "Branch");
        auto speed = manager->AddVariable(0, "Speed", 1.0f);
        ASSERT_TRUE(trigger && method && branch && speed);
        std::vector<int32_t> pins;
        for (const BK::BBNode* node : {static_cast<BK::BBNode*>(trigger.get()), static_cast<BK::BBNode*>(method.get()),
                                       static_cast<BK::BBNode*>(branch.get()), static_cast<BK::BBNode*>(speed.get())}) {
            // Both ids of a flow pin are counted, because its output side is addressed by the next
            // number although no pin stores it.
            for (const BK::FlowPin& flow : node->flowPins)
                pins.insert(pins.end(), {flow.id, flow.id + 1});
            for (const BK::InputPin& pin : node->inputs)
                pins.push_back(pin.id);
            for (const BK::Pin& pin : node->outputs)
                pins.push_back(pin.id);
        }
        EXPECT_EQ(std::count(pins.begin(), pins.end(), id), 0) << (reset ? "after the reset" : "before it");
    }
    // Copied before the removal, after which inputs[0] no longer exists.
    const int32_t id = jump->inputs[0].id;
    Window().RemoveMethodInput("Jump", 0);
    EXPECT_FALSE(used(id)) << "the removed input gives its id back";
}

}  // namespace
}  // namespace EditorTest
