// The graph editor's node canvas: an immediate-mode node editor drawn with Dear ImGui. Each frame
// the caller submits links and nodes (a title bar, then input and output attributes drawn as
// filled circles) between BeginCanvas and EndCanvas; EndCanvas handles the mouse (node dragging,
// click and box selection, panning with the middle button, link dragging, Ctrl-click on a link to
// detach it) and draws the links. Queries about the frame (link created or destroyed, hovered
// node, selection) are answered after EndCanvas. The canvas's layout (panning and node origins)
// is kept as ini text: "[editor]" with "panning=x,y", then per node "[node.N]" with "origin=x,y".
//
// Positions: grid space is the node's origin on the canvas; screen space adds the panning and the
// canvas's top-left corner on screen.
// Depends on Dear ImGui.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

namespace BK::Editor::Nodes {

struct CanvasContext;

// Contexts: each holds a canvas's nodes, panning, selection and interaction. One is current.
CanvasContext* CreateContext();
void FreeContext(CanvasContext* context);
void SetCurrentContext(CanvasContext* context);
CanvasContext* CurrentContext();

enum class Colour {
    NodeBackground,
    NodeBackgroundHovered,
    NodeBackgroundSelected,
    NodeOutline,
    TitleBar,
    TitleBarHovered,
    TitleBarSelected,
    Link,
    LinkHovered,
    Pin,
    PinHovered,
    BoxSelector,
    BoxSelectorOutline,
    GridBackground,
    GridLine,
    Count
};

// Colours are packed as ImGui packs them (IM_COL32). A push lasts until the matching pop.
void PushColour(Colour colour, ImU32 value);
void PopColour(int count = 1);
ImU32 CurrentColour(Colour colour);

// The canvas fills the rest of the current window. After EndCanvas the canvas is the last item,
// so that it can be a drag-and-drop target or own a context menu.
void BeginCanvas();
void EndCanvas();

// After EndNode the whole node is the last item (for its context menu).
void BeginNode(int id);
void EndNode();
void BeginTitleBar();
void EndTitleBar();
void BeginInputAttribute(int id);
void EndInputAttribute();
void BeginOutputAttribute(int id);
void EndOutputAttribute();
// A link from one attribute to another; links whose attributes were not submitted are not drawn.
void Link(int id, int startAttribute, int endAttribute);

// Answers about the last EndCanvas.
// A link dragged from the attribute where the drag began to the one where it ended.
bool IsLinkCreated(int* startAttribute, int* endAttribute);
// A link detached with Ctrl and a left click.
bool IsLinkDestroyed(int* linkId);
bool IsNodeHovered(int* nodeId);
bool IsCanvasHovered();
int NumSelectedNodes();
// The selected node ids in ascending order.
std::vector<int> SelectedNodes();
void ClearNodeSelection();
void SelectNode(int id);
// Attribute ids submitted more than once in the last frame (each once).
const std::vector<int>& DuplicateAttributes();

// Node placement. A node not yet submitted is created by these and appears where placed.
void SetNodeScreenSpacePos(int id, ImVec2 position);
ImVec2 GetNodeScreenSpacePos(int id);
void SetNodeGridSpacePos(int id, ImVec2 position);
ImVec2 GetNodeGridSpacePos(int id);
// Pans so that the node's origin is at the canvas's origin (panning = minus its grid position).
void MoveToNode(int id);
ImVec2 GetPanning();
void SetPanning(ImVec2 panning);

// What the last frame drew, for the editor's tests: the node's screen rectangle and title-bar
// colour, an attribute's pin centre and colour. False for what was not drawn.
bool DrawnNodeRect(int id, ImVec2* min, ImVec2* max);
bool DrawnTitleBarColour(int id, ImU32* colour);
bool DrawnPin(int attribute, ImVec2* centre, ImU32* colour);

// The layout text of the current context, and reading it back (unknown lines are skipped; nodes
// named in it take their origins, the panning is replaced).
std::string SaveStateToText();
void LoadStateFromText(const std::string& text);
// The text of a layout file (a stored path): only a regular file of a bounded size with bounded
// lines is read, without blocking; false, with a message when it exists but is refused.
bool ReadStateFile(const std::string& path, std::string& text);
// False when the file is not read (ReadStateFile); the context is then unchanged.
bool LoadStateFromFile(const std::string& path);

}  // namespace BK::Editor::Nodes
