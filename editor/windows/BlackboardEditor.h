// The graph editor for boards: the window "BlackboardEditor" with the node canvas of the current
// board and its panels: "Blackboard Data" (board choice, name, path, save and load, data
// instance, the add-variable panel, header buttons and the current instance's variables by type,
// dragged onto the canvas), "Data Inspector" (the selected variable's name and value),
// "Method Viewer" (declaring methods, their inputs, dragging a method's entry onto the canvas),
// "Function Search" (function and event prototypes by name prefix, dragged onto the
// canvas) and "Node List" (the board's nodes by kind; choosing one pans the canvas to it).
// A right click on a node opens its menu "Action" (Delete, Clone, Debug Info); on the empty canvas
// the palette "Node Editor Actions" (function nodes by category and subcategory, event nodes by
// group and subgroup, triggers of the declared methods), which places a node where it opened.
// All board state lives in the installed board manager; the window keeps the ids of what it
// shows and the canvas context, which it replaces on every board choice and after a save (the
// layout file is what keeps node positions between them).
//
// Sections of BlackboardEditor.cpp: construction, one frame, board section, path and files,
// data instances, canvas and drops, variables, node drawing, palettes, methods, layout files.
// Depends on the node canvas, the board manager and the editor's popups.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"
#include "editor/nodes/NodeCanvas.h"

namespace BK {
class BBNode;
class Blackboard;
class TriggerNode;
class TypeObject;
class VariableNode;
}  // namespace BK

namespace BK::Editor {

class DockLayout;

class BlackboardEditor : public ImGuiWindows {
public:
    // Node kinds as drawn, with their title-bar colours (IM_COL32 order: alpha, blue, green, red).
    enum NodeKind { FunctionKind = 0, VariableKind = 1, EventKind = 2, TriggerKind = 3, MethodKind = 4 };
    static constexpr unsigned TitleBarColour[5] = {0xff0000ff, 0xff003200, 0xff003c3c, 0xff001e96, 0xff960096};
    static constexpr unsigned TitleBarSelectedColour[5] = {0xff3c00ff, 0xff3c3200, 0xff3c3c3c, 0xff3c1e96, 0xffd20096};
    static constexpr unsigned FlowPinColour = 0xffffffff;
    static constexpr unsigned ReferencePinColour = 0xff8080ff;
    static constexpr const char* DefaultBoardPath = "Resources/Boards/";

    // With a dock layout the canvas and the panels are placed by it (each a window of its own
    // there); without one they float.
    explicit BlackboardEditor(bool open, DockLayout* dock = nullptr);
    ~BlackboardEditor() override;

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::BlackboardEditor.name; }

    // Replaces the canvas context by a fresh one and reads the current board's layout file into
    // it (a missing file leaves it empty).
    void ReloadLayout();
    // As ReloadLayout when the layout file opens; otherwise the popup "Board layout file missing"
    // and the context stays.
    void LoadLayout();
    // Makes the board current (as choosing it in the board list does).
    void ChooseBoard(uint16_t boardId);

    uint16_t currentDataId = 0;
    uint16_t currentBoardId = 0;
    bool dataWindowOpen = false;
    bool dataInspectorOpen = true;
    std::string boardPath = DefaultBoardPath;
    bool functionSearchOpen = true;
    bool nodeListOpen = true;
    char searchText[128] = {};

    // Variable panels.
    std::vector<std::string> typeNames;  // offered by the Type combo
    int typeIndex = 0;
    std::string newVariableName;
    std::map<uint32_t, std::shared_ptr<TypeObject>> defaultValues;  // by TypeId
    std::unordered_map<std::string, bool> headerVisible;
    std::unordered_map<std::string, int> variableCount;
    std::shared_ptr<VariableNode> selectedVariable;

    // Method Viewer.
    bool methodViewerOpen = true;
    std::string methodName;
    std::string currentMethod;  // the chosen method's name, empty for none
    char inputName[128] = {};
    // The method input types offered, in menu order.
    static const std::vector<const char*>& MethodInputTypes();
    // Adds a typed input to the method and to every trigger and method node of it on every board.
    void AddMethodInput(const std::string& method, const std::string& type, const std::string& name);
    // Removes the method's input `index` from the prototype and from every trigger and method node
    // of the method, with the links of the removed pins.
    void RemoveMethodInput(const std::string& method, size_t index);

    // Menu labels of the palette; null for a function category that is not listed.
    static const char* FunctionCategoryLabel(int category);
    static const char* FunctionSubcategoryLabel(int subcategory);
    static const char* EventGroupLabel(int group);
    static const char* EventSubgroupLabel(int subgroup);

private:
    // Begins the panel's window (placed by the dock layout, or first at the given place) unless it
    // is behind another tab; false when nothing was begun.
    bool BeginPanel(const char* title, bool* open, ImVec2 position, ImVec2 size, ImGuiWindowFlags flags = 0);
    void DrawBoardSection(Blackboard& board);
    // The board list with "New Blackboard"; choosing a board makes it current.
    void DrawBoardList(const char* preview);
    void DrawFileSection(Blackboard& board);
    void DrawDataSection(Blackboard& board);
    void DrawCanvas(Blackboard& board);
    void AcceptDrops(Blackboard& board);
    void CollectTypes();
    void DrawAddVariable(Blackboard& board);
    void DrawHeaderButtons();
    void DrawVariableLists(Blackboard& board);
    void DeleteVariable(Blackboard& board, const std::shared_ptr<VariableNode>& variable);
    void DrawDataInspector();
    void DropVariable(Blackboard& board, int nodeId);
    void DrawNodes(Blackboard& board);
    void DrawNode(BBNode& node, NodeKind kind);
    void DrawFunctionSearch();
    void DrawMethodViewer();
    void DrawNodeList(Blackboard& board);
    void DrawNodeEditorActions(Blackboard& board);
    void SaveBoard(Blackboard& board, const std::string& path);
    void LoadBoard(const std::string& path);

    DockLayout* dock_ = nullptr;
    Nodes::CanvasContext* canvas_ = nullptr;
    bool reportedMissing_ = false;
    // What a node's "Action" menu chose this frame, done after the drawing.
    enum class NodeAction { None, Delete, Clone, DebugInfo };
    struct PendingAction {
        NodeAction action = NodeAction::None;
        int node = -1;
    };
    PendingAction pendingAction_;
    bool nodeMenuOpen_ = false;  // a node's "Action" menu is open this frame
};

}  // namespace BK::Editor
