// The node canvas.
//
// Sections: state and colours, contexts, canvas frame, nodes and attributes, links and mouse
// handling, queries, placement, layout text.
//
// Drawing: one draw-list splitter with two channels; channel 0 holds the grid and the links (so
// that links pass behind nodes), channel 1 the nodes in submission order. A node's body is drawn
// when it begins, at the size it had the frame before, so that a later node covers an earlier one
// whole; pins and links wait until the node's and the canvas's geometry of this frame is known.
#include "editor/nodes/NodeCanvas.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "platform/Path.h"

namespace BK::Editor::Nodes {

// [SECTION] state and colours

namespace {

const ImVec2 NodePadding{8.0f, 6.0f};
constexpr float PinRadius = 4.5f;
constexpr float PinHoverRadius = 9.0f;
constexpr float LinkHoverDistance = 6.0f;
constexpr float LinkThickness = 3.0f;
constexpr float GridSpacing = 32.0f;

struct NodeState {
    ImVec2 origin{0.0f, 0.0f};  // grid space
    ImVec2 size{0.0f, 0.0f};    // as drawn in the last frame
    float titleHeight = 0.0f;
    bool selected = false;
    int lastFrame = -1;  // the frame that submitted it, or the next one for a node placed or loaded
    ImVec2 drawnMin{0.0f, 0.0f};
    ImVec2 drawnMax{0.0f, 0.0f};
    ImU32 drawnTitleColour = 0;
    int drawnFrame = -1;
};

struct AttributeState {
    int id = 0;
    int node = 0;
    bool output = false;
    float centreY = 0.0f;
    ImVec2 centre{0.0f, 0.0f};
    ImU32 colour = 0;
};

struct LinkState {
    int id = 0;
    int start = 0;
    int end = 0;
};

enum class Interaction { None, DraggingNodes, BoxSelecting, Panning, DraggingLink };

constexpr std::array<ImU32, static_cast<size_t>(Colour::Count)> DefaultColours = {
    IM_COL32(48, 48, 52, 255),     // NodeBackground
    IM_COL32(70, 70, 76, 255),     // NodeBackgroundHovered
    IM_COL32(70, 70, 76, 255),     // NodeBackgroundSelected
    IM_COL32(110, 110, 118, 255),  // NodeOutline
    IM_COL32(40, 72, 120, 255),    // TitleBar
    IM_COL32(64, 140, 240, 255),   // TitleBarHovered
    IM_COL32(64, 140, 240, 255),   // TitleBarSelected
    IM_COL32(60, 130, 220, 255),   // Link
    IM_COL32(64, 150, 250, 255),   // LinkHovered
    IM_COL32(52, 148, 248, 255),   // Pin
    IM_COL32(100, 180, 255, 255),  // PinHovered
    IM_COL32(60, 130, 220, 30),    // BoxSelector
    IM_COL32(60, 130, 220, 150),   // BoxSelectorOutline
    IM_COL32(38, 38, 46, 200),     // GridBackground
    IM_COL32(200, 200, 200, 40),   // GridLine
};

std::array<ImU32, static_cast<size_t>(Colour::Count)> colours = DefaultColours;
std::vector<std::pair<Colour, ImU32>> colourStack;

ImVec2 Add(ImVec2 a, ImVec2 b) {
    return ImVec2(a.x + b.x, a.y + b.y);
}
ImVec2 Sub(ImVec2 a, ImVec2 b) {
    return ImVec2(a.x - b.x, a.y - b.y);
}
bool Contains(ImVec2 min, ImVec2 max, ImVec2 point) {
    return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
}
bool Overlaps(ImVec2 aMin, ImVec2 aMax, ImVec2 bMin, ImVec2 bMax) {
    return aMin.x < bMax.x && bMin.x < aMax.x && aMin.y < bMax.y && bMin.y < aMax.y;
}

}  // namespace

struct CanvasContext {
    std::map<int, NodeState> nodes;
    ImVec2 panning{0.0f, 0.0f};
    ImVec2 canvasMin{0.0f, 0.0f};
    ImVec2 canvasMax{0.0f, 0.0f};
    int frame = 0;

    // This frame's submissions.
    std::vector<int> nodeOrder;
    std::vector<AttributeState> attributes;
    std::unordered_map<int, size_t> attributeIndex;
    std::vector<LinkState> links;
    std::vector<int> duplicates;

    // The node and attribute being submitted.
    int currentNode = -1;
    size_t nodeFirstAttribute = 0;
    ImVec2 nodeScreenPos{0.0f, 0.0f};
    float pendingTitleHeight = 0.0f;
    int currentAttribute = 0;
    bool currentOutput = false;
    ImU32 currentPinColour = 0;
    ImVec2 attributeStart{0.0f, 0.0f};

    Interaction interaction = Interaction::None;
    int dragAttribute = 0;
    ImVec2 boxStart{0.0f, 0.0f};
    std::vector<int> boxBaseSelection;

    // Answers of the last EndCanvas.
    bool canvasHovered = false;
    int hoveredNode = -1;
    int hoveredAttribute = -1;
    bool hasHoveredAttribute = false;
    bool linkCreated = false;
    int createdStart = 0;
    int createdEnd = 0;
    bool linkDestroyed = false;
    int destroyedLink = 0;

    ImDrawListSplitter splitter;
};

namespace {

CanvasContext* current = nullptr;

CanvasContext& Current() {
    IM_ASSERT(current && "no node canvas context is current");
    return *current;
}

ImVec2 GridToScreen(const CanvasContext& context, ImVec2 grid) {
    return Add(Add(grid, context.panning), context.canvasMin);
}

NodeState& PlacedNode(CanvasContext& context, int id) {
    NodeState& node = context.nodes[id];
    // Placed or loaded between frames: it lives until the next frame has had a chance to draw it.
    node.lastFrame = std::max(node.lastFrame, context.frame + 1);
    return node;
}

}  // namespace

// [SECTION] contexts

CanvasContext* CreateContext() {
    return new CanvasContext();
}

void FreeContext(CanvasContext* context) {
    if (current == context)
        current = nullptr;
    delete context;
}

void SetCurrentContext(CanvasContext* context) {
    current = context;
}

CanvasContext* CurrentContext() {
    return current;
}

void PushColour(Colour colour, ImU32 value) {
    const auto index = static_cast<size_t>(colour);
    colourStack.emplace_back(colour, colours[index]);
    colours[index] = value;
}

void PopColour(int count) {
    IM_ASSERT(count <= static_cast<int>(colourStack.size()) && "more canvas colours popped than pushed");
    for (int i = 0; i < count && !colourStack.empty(); ++i) {
        colours[static_cast<size_t>(colourStack.back().first)] = colourStack.back().second;
        colourStack.pop_back();
    }
}

ImU32 CurrentColour(Colour colour) {
    return colours[static_cast<size_t>(colour)];
}

// [SECTION] canvas frame

void BeginCanvas() {
    CanvasContext& context = Current();
    ++context.frame;
    context.nodeOrder.clear();
    context.attributes.clear();
    context.attributeIndex.clear();
    context.links.clear();
    context.duplicates.clear();
    context.linkCreated = false;
    context.linkDestroyed = false;

    ImGui::BeginChild("##NodeCanvas", ImVec2(0.0f, 0.0f), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoMove);
    context.canvasMin = ImGui::GetCursorScreenPos();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const ImVec2 size(std::max(available.x, 1.0f), std::max(available.y, 1.0f));
    context.canvasMax = Add(context.canvasMin, size);

    // One item under the whole canvas takes the left and middle clicks, so that a press on the
    // canvas never moves the window; nodes drawn over it may still hold their own widgets.
    ImGui::InvisibleButton("##CanvasArea", size, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
    ImGui::SetItemAllowOverlap();
    context.canvasHovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) ||
                            context.interaction != Interaction::None;

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    context.splitter.Split(drawList, 2);
    context.splitter.SetCurrentChannel(drawList, 0);
    drawList->AddRectFilled(context.canvasMin, context.canvasMax, CurrentColour(Colour::GridBackground));
    const ImU32 line = CurrentColour(Colour::GridLine);
    for (float x = std::fmod(context.panning.x, GridSpacing); x < size.x; x += GridSpacing)
        drawList->AddLine(ImVec2(context.canvasMin.x + x, context.canvasMin.y),
                          ImVec2(context.canvasMin.x + x, context.canvasMax.y), line);
    for (float y = std::fmod(context.panning.y, GridSpacing); y < size.y; y += GridSpacing)
        drawList->AddLine(ImVec2(context.canvasMin.x, context.canvasMin.y + y),
                          ImVec2(context.canvasMax.x, context.canvasMin.y + y), line);
    context.splitter.SetCurrentChannel(drawList, 1);
}

// [SECTION] nodes and attributes

void BeginNode(int id) {
    CanvasContext& context = Current();
    IM_ASSERT(context.currentNode < 0 && "BeginNode inside a node");
    NodeState& node = context.nodes[id];
    node.lastFrame = context.frame;
    context.nodeOrder.push_back(id);
    context.currentNode = id;
    context.nodeFirstAttribute = context.attributes.size();
    context.pendingTitleHeight = 0.0f;
    context.nodeScreenPos = GridToScreen(context, node.origin);

    const bool hovered = context.hoveredNode == id;
    const ImU32 title = node.selected ? CurrentColour(Colour::TitleBarSelected)
                        : hovered     ? CurrentColour(Colour::TitleBarHovered)
                                      : CurrentColour(Colour::TitleBar);
    const ImU32 body = node.selected ? CurrentColour(Colour::NodeBackgroundSelected)
                       : hovered     ? CurrentColour(Colour::NodeBackgroundHovered)
                                     : CurrentColour(Colour::NodeBackground);
    node.drawnTitleColour = title;
    if (node.size.x > 0.0f && node.size.y > 0.0f) {
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const ImVec2 max = Add(context.nodeScreenPos, node.size);
        drawList->AddRectFilled(context.nodeScreenPos, max, body, 4.0f);
        if (node.titleHeight > 0.0f)
            drawList->AddRectFilled(context.nodeScreenPos, ImVec2(max.x, context.nodeScreenPos.y + node.titleHeight),
                                    title, 4.0f, ImDrawFlags_RoundCornersTop);
        drawList->AddRect(context.nodeScreenPos, max, CurrentColour(Colour::NodeOutline), 4.0f);
    }
    ImGui::SetCursorScreenPos(Add(context.nodeScreenPos, NodePadding));
    ImGui::BeginGroup();
}

void EndNode() {
    CanvasContext& context = Current();
    IM_ASSERT(context.currentNode >= 0 && "EndNode without BeginNode");
    ImGui::EndGroup();
    NodeState& node = context.nodes[context.currentNode];
    const ImVec2 min = context.nodeScreenPos;
    const ImVec2 max = Add(ImGui::GetItemRectMax(), NodePadding);
    node.size = Sub(max, min);
    node.titleHeight = context.pendingTitleHeight;
    node.drawnMin = min;
    node.drawnMax = max;
    node.drawnFrame = context.frame;
    // The whole node, padding included, is the last item: a context menu opened after EndNode
    // belongs to the node.
    ImGui::ItemAdd(ImRect(min, max), 0);

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    for (size_t i = context.nodeFirstAttribute; i < context.attributes.size(); ++i) {
        AttributeState& attribute = context.attributes[i];
        attribute.centre = ImVec2(attribute.output ? max.x : min.x, attribute.centreY);
        const ImVec2 offset = Sub(mouse, attribute.centre);
        const bool hovered = offset.x * offset.x + offset.y * offset.y < PinHoverRadius * PinHoverRadius;
        drawList->AddCircleFilled(attribute.centre, PinRadius,
                                  hovered ? CurrentColour(Colour::PinHovered) : attribute.colour);
    }
    context.currentNode = -1;
}

void BeginTitleBar() {
    ImGui::BeginGroup();
}

void EndTitleBar() {
    CanvasContext& context = Current();
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y + NodePadding.y;
    context.pendingTitleHeight = bottom - context.nodeScreenPos.y;
    ImGui::SetCursorScreenPos(ImVec2(context.nodeScreenPos.x + NodePadding.x, bottom + NodePadding.y));
}

namespace {

void BeginAttribute(int id, bool output) {
    CanvasContext& context = Current();
    IM_ASSERT(context.currentNode >= 0 && "an attribute outside a node");
    context.currentAttribute = id;
    context.currentOutput = output;
    context.currentPinColour = CurrentColour(Colour::Pin);
    ImGui::BeginGroup();
    context.attributeStart = ImGui::GetCursorScreenPos();
}

void EndAttribute() {
    CanvasContext& context = Current();
    // An empty attribute (a flow pin) still takes a line, so that its pin has a place of its own.
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    if (cursor.x == context.attributeStart.x && cursor.y == context.attributeStart.y)
        ImGui::Dummy(ImVec2(PinRadius * 2.0f, ImGui::GetTextLineHeight()));
    ImGui::EndGroup();
    const float centreY = (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) * 0.5f;
    const int id = context.currentAttribute;
    if (context.attributeIndex.count(id)) {
        if (std::find(context.duplicates.begin(), context.duplicates.end(), id) == context.duplicates.end())
            context.duplicates.push_back(id);
        return;
    }
    context.attributeIndex.emplace(id, context.attributes.size());
    context.attributes.push_back(
        {id, context.currentNode, context.currentOutput, centreY, ImVec2(0.0f, 0.0f), context.currentPinColour});
}

}  // namespace

void BeginInputAttribute(int id) {
    BeginAttribute(id, false);
}
void EndInputAttribute() {
    EndAttribute();
}
void BeginOutputAttribute(int id) {
    BeginAttribute(id, true);
}
void EndOutputAttribute() {
    EndAttribute();
}

// [SECTION] links and mouse handling

void Link(int id, int startAttribute, int endAttribute) {
    Current().links.push_back({id, startAttribute, endAttribute});
}

namespace {

const AttributeState* FindAttribute(const CanvasContext& context, int id) {
    const auto found = context.attributeIndex.find(id);
    return found == context.attributeIndex.end() ? nullptr : &context.attributes[found->second];
}

// A link's curve runs from its output end to its input end, leaving and entering sideways.
void LinkCurve(ImVec2 from, ImVec2 to, ImVec2* controlFrom, ImVec2* controlTo) {
    const float reach = std::max(std::fabs(to.x - from.x) * 0.5f, 40.0f);
    *controlFrom = ImVec2(from.x + reach, from.y);
    *controlTo = ImVec2(to.x - reach, to.y);
}

bool LinkEnds(const CanvasContext& context, const LinkState& link, ImVec2* from, ImVec2* to) {
    const AttributeState* start = FindAttribute(context, link.start);
    const AttributeState* end = FindAttribute(context, link.end);
    if (!start || !end)
        return false;
    if (!start->output && end->output)
        std::swap(start, end);
    *from = start->centre;
    *to = end->centre;
    return true;
}

// The index of the link nearest to the mouse within reach, or -1.
int FindHoveredLink(const CanvasContext& context, ImVec2 mouse) {
    int nearest = -1;
    float best = LinkHoverDistance * LinkHoverDistance;
    for (size_t i = 0; i < context.links.size(); ++i) {
        ImVec2 from, to, controlFrom, controlTo;
        if (!LinkEnds(context, context.links[i], &from, &to))
            continue;
        LinkCurve(from, to, &controlFrom, &controlTo);
        const ImVec2 closest = ImBezierCubicClosestPointCasteljau(from, controlFrom, controlTo, to, mouse,
                                                                  ImGui::GetStyle().CurveTessellationTol);
        const ImVec2 offset = Sub(mouse, closest);
        const float distance = offset.x * offset.x + offset.y * offset.y;
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void FindHovered(CanvasContext& context, ImVec2 mouse) {
    context.hoveredNode = -1;
    context.hasHoveredAttribute = false;
    if (!context.canvasHovered || !Contains(context.canvasMin, context.canvasMax, mouse))
        return;
    float best = PinHoverRadius * PinHoverRadius;
    for (const AttributeState& attribute : context.attributes) {
        const ImVec2 offset = Sub(mouse, attribute.centre);
        const float distance = offset.x * offset.x + offset.y * offset.y;
        if (distance < best) {
            best = distance;
            context.hoveredAttribute = attribute.id;
            context.hasHoveredAttribute = true;
        }
    }
    // The last node drawn is on top.
    for (auto id = context.nodeOrder.rbegin(); id != context.nodeOrder.rend(); ++id) {
        const NodeState& node = context.nodes[*id];
        if (Contains(node.drawnMin, node.drawnMax, mouse)) {
            context.hoveredNode = *id;
            break;
        }
    }
}

void BeginMouseAction(CanvasContext& context, ImVec2 mouse) {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Middle)) {
        context.interaction = Interaction::Panning;
        return;
    }
    if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        return;
    if (context.hasHoveredAttribute) {
        context.interaction = Interaction::DraggingLink;
        context.dragAttribute = context.hoveredAttribute;
        return;
    }
    if (context.hoveredNode < 0 && io.KeyCtrl) {
        const int index = FindHoveredLink(context, mouse);
        if (index >= 0) {
            // Detached: the link goes, and its start end follows the mouse to be linked anew.
            const LinkState& link = context.links[static_cast<size_t>(index)];
            context.linkDestroyed = true;
            context.destroyedLink = link.id;
            context.interaction = Interaction::DraggingLink;
            context.dragAttribute = link.start;
            return;
        }
    }
    if (context.hoveredNode >= 0) {
        NodeState& node = context.nodes[context.hoveredNode];
        if (!node.selected) {
            if (!io.KeyShift)
                ClearNodeSelection();
            node.selected = true;
        }
        context.interaction = Interaction::DraggingNodes;
        return;
    }
    context.boxBaseSelection.clear();
    if (io.KeyShift)
        context.boxBaseSelection = SelectedNodes();
    else
        ClearNodeSelection();
    context.boxStart = mouse;
    context.interaction = Interaction::BoxSelecting;
}

void ContinueMouseAction(CanvasContext& context, ImVec2 mouse, ImDrawList* drawList) {
    const ImGuiIO& io = ImGui::GetIO();
    switch (context.interaction) {
        case Interaction::None:
            break;
        case Interaction::Panning:
            if (ImGui::IsMouseDown(ImGuiMouseButton_Middle))
                context.panning = Add(context.panning, io.MouseDelta);
            else
                context.interaction = Interaction::None;
            break;
        case Interaction::DraggingNodes:
            if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
                for (auto& [id, node] : context.nodes) {
                    if (node.selected)
                        node.origin = Add(node.origin, io.MouseDelta);
                }
            } else {
                context.interaction = Interaction::None;
            }
            break;
        case Interaction::BoxSelecting: {
            const ImVec2 min(std::min(context.boxStart.x, mouse.x), std::min(context.boxStart.y, mouse.y));
            const ImVec2 max(std::max(context.boxStart.x, mouse.x), std::max(context.boxStart.y, mouse.y));
            for (auto& [id, node] : context.nodes) {
                const bool inBox = node.drawnFrame == context.frame && Overlaps(min, max, node.drawnMin, node.drawnMax);
                const bool kept =
                    std::binary_search(context.boxBaseSelection.begin(), context.boxBaseSelection.end(), id);
                node.selected = inBox || kept;
            }
            if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
                drawList->AddRectFilled(min, max, CurrentColour(Colour::BoxSelector));
                drawList->AddRect(min, max, CurrentColour(Colour::BoxSelectorOutline));
            } else {
                context.interaction = Interaction::None;
            }
            break;
        }
        case Interaction::DraggingLink: {
            const AttributeState* start = FindAttribute(context, context.dragAttribute);
            if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
                if (start) {
                    ImVec2 from = start->centre, to = mouse, controlFrom, controlTo;
                    if (!start->output)
                        std::swap(from, to);
                    LinkCurve(from, to, &controlFrom, &controlTo);
                    drawList->AddBezierCubic(from, controlFrom, controlTo, to, CurrentColour(Colour::LinkHovered),
                                             LinkThickness);
                }
                break;
            }
            context.interaction = Interaction::None;
            const AttributeState* end =
                context.hasHoveredAttribute ? FindAttribute(context, context.hoveredAttribute) : nullptr;
            if (start && end && start->output != end->output && start->node != end->node) {
                context.linkCreated = true;
                context.createdStart = start->id;
                context.createdEnd = end->id;
            }
            break;
        }
    }
}

}  // namespace

void EndCanvas() {
    CanvasContext& context = Current();
    IM_ASSERT(context.currentNode < 0 && "EndCanvas inside a node");
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 mouse = ImGui::GetIO().MousePos;

    FindHovered(context, mouse);
    if (context.interaction == Interaction::None && context.canvasHovered &&
        Contains(context.canvasMin, context.canvasMax, mouse))
        BeginMouseAction(context, mouse);
    ContinueMouseAction(context, mouse, drawList);

    // Nodes no longer submitted are forgotten, and leave the selection with them.
    for (auto node = context.nodes.begin(); node != context.nodes.end();) {
        if (node->second.lastFrame < context.frame)
            node = context.nodes.erase(node);
        else
            ++node;
    }

    context.splitter.SetCurrentChannel(drawList, 0);
    const int hoveredLink =
        context.hoveredNode < 0 && !context.hasHoveredAttribute ? FindHoveredLink(context, mouse) : -1;
    for (size_t i = 0; i < context.links.size(); ++i) {
        ImVec2 from, to, controlFrom, controlTo;
        if (!LinkEnds(context, context.links[i], &from, &to))
            continue;
        LinkCurve(from, to, &controlFrom, &controlTo);
        const bool hovered = hoveredLink == static_cast<int>(i);
        drawList->AddBezierCubic(from, controlFrom, controlTo, to,
                                 CurrentColour(hovered ? Colour::LinkHovered : Colour::Link), LinkThickness);
    }
    context.splitter.Merge(drawList);
    ImGui::EndChild();
}

// [SECTION] queries

bool IsLinkCreated(int* startAttribute, int* endAttribute) {
    const CanvasContext& context = Current();
    if (!context.linkCreated)
        return false;
    *startAttribute = context.createdStart;
    *endAttribute = context.createdEnd;
    return true;
}

bool IsLinkDestroyed(int* linkId) {
    const CanvasContext& context = Current();
    if (!context.linkDestroyed)
        return false;
    *linkId = context.destroyedLink;
    return true;
}

bool IsNodeHovered(int* nodeId) {
    const CanvasContext& context = Current();
    if (context.hoveredNode < 0)
        return false;
    *nodeId = context.hoveredNode;
    return true;
}

bool IsCanvasHovered() {
    return Current().canvasHovered;
}

int NumSelectedNodes() {
    int count = 0;
    for (const auto& [id, node] : Current().nodes)
        count += node.selected ? 1 : 0;
    return count;
}

std::vector<int> SelectedNodes() {
    std::vector<int> selected;
    for (const auto& [id, node] : Current().nodes) {
        if (node.selected)
            selected.push_back(id);
    }
    return selected;
}

void ClearNodeSelection() {
    for (auto& [id, node] : Current().nodes)
        node.selected = false;
}

void SelectNode(int id) {
    const auto found = Current().nodes.find(id);
    if (found != Current().nodes.end())
        found->second.selected = true;
}

const std::vector<int>& DuplicateAttributes() {
    return Current().duplicates;
}

bool DrawnNodeRect(int id, ImVec2* min, ImVec2* max) {
    const CanvasContext& context = Current();
    const auto found = context.nodes.find(id);
    if (found == context.nodes.end() || found->second.drawnFrame != context.frame)
        return false;
    *min = found->second.drawnMin;
    *max = found->second.drawnMax;
    return true;
}

bool DrawnTitleBarColour(int id, ImU32* colour) {
    const CanvasContext& context = Current();
    const auto found = context.nodes.find(id);
    if (found == context.nodes.end() || found->second.drawnFrame != context.frame)
        return false;
    *colour = found->second.drawnTitleColour;
    return true;
}

bool DrawnPin(int attribute, ImVec2* centre, ImU32* colour) {
    const AttributeState* found = FindAttribute(Current(), attribute);
    if (!found)
        return false;
    *centre = found->centre;
    *colour = found->colour;
    return true;
}

// [SECTION] placement

void SetNodeScreenSpacePos(int id, ImVec2 position) {
    CanvasContext& context = Current();
    PlacedNode(context, id).origin = Sub(Sub(position, context.canvasMin), context.panning);
}

ImVec2 GetNodeScreenSpacePos(int id) {
    CanvasContext& context = Current();
    const auto found = context.nodes.find(id);
    return GridToScreen(context, found == context.nodes.end() ? ImVec2(0.0f, 0.0f) : found->second.origin);
}

void SetNodeGridSpacePos(int id, ImVec2 position) {
    PlacedNode(Current(), id).origin = position;
}

ImVec2 GetNodeGridSpacePos(int id) {
    const CanvasContext& context = Current();
    const auto found = context.nodes.find(id);
    return found == context.nodes.end() ? ImVec2(0.0f, 0.0f) : found->second.origin;
}

void MoveToNode(int id) {
    const ImVec2 origin = GetNodeGridSpacePos(id);
    Current().panning = ImVec2(-origin.x, -origin.y);
}

ImVec2 GetPanning() {
    return Current().panning;
}

void SetPanning(ImVec2 panning) {
    Current().panning = panning;
}

// [SECTION] layout text

std::string SaveStateToText() {
    const CanvasContext& context = Current();
    std::string text;
    char line[96];
    std::snprintf(line, sizeof(line), "[editor]\npanning=%i,%i\n", static_cast<int>(context.panning.x),
                  static_cast<int>(context.panning.y));
    text += line;
    for (const auto& [id, node] : context.nodes) {
        std::snprintf(line, sizeof(line), "\n[node.%d]\norigin=%i,%i\n", id, static_cast<int>(node.origin.x),
                      static_cast<int>(node.origin.y));
        text += line;
    }
    return text;
}

namespace {

// Read coordinates are bounded to this: the canvas keeps floats and writes ints, and a value
// beyond either range (2147483647) would not come back as written.
constexpr long long MaxCoordinate = 1 << 24;

// A layout holds two short lines per node: a larger file, or one with longer lines, is none the
// editor wrote.
constexpr std::size_t MaxLayoutBytes = std::size_t{16} << 20;
constexpr std::size_t MaxLayoutLineBytes = 4096;

// "<prefix>x,y" with two integers (decimal, or as %i reads them), each bounded to MaxCoordinate.
bool ReadPair(const std::string& line, const char* prefix, int& x, int& y) {
    const std::size_t length = std::strlen(prefix);
    if (line.compare(0, length, prefix) != 0)
        return false;
    const char* first = line.c_str() + length;
    char* end = nullptr;
    const long long a = std::strtoll(first, &end, 0);  // saturates where it overflows
    if (end == first || *end != ',')
        return false;
    const char* second = end + 1;
    const long long b = std::strtoll(second, &end, 0);
    if (end == second)
        return false;
    x = static_cast<int>(std::clamp(a, -MaxCoordinate, MaxCoordinate));
    y = static_cast<int>(std::clamp(b, -MaxCoordinate, MaxCoordinate));
    return true;
}

// "[node.<id>]" with an id in the range of int (an id beyond it names no node).
bool ReadNodeSection(const std::string& line, int& id) {
    constexpr const char* prefix = "[node.";
    if (line.compare(0, 6, prefix) != 0)
        return false;
    const char* digits = line.c_str() + 6;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(digits, &end, 10);
    if (end == digits || *end != ']' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    id = static_cast<int>(value);
    return true;
}

}  // namespace

void LoadStateFromText(const std::string& text) {
    CanvasContext& context = Current();
    std::istringstream lines(text);
    std::string line;
    enum class Section { None, Editor, Node } section = Section::None;
    int nodeId = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        int id = 0, x = 0, y = 0;
        if (line == "[editor]") {
            section = Section::Editor;
        } else if (ReadNodeSection(line, id)) {
            section = Section::Node;
            nodeId = id;
        } else if (line[0] == '[') {
            section = Section::None;
        } else if (section == Section::Editor && ReadPair(line, "panning=", x, y)) {
            context.panning = ImVec2(static_cast<float>(x), static_cast<float>(y));
        } else if (section == Section::Node && ReadPair(line, "origin=", x, y)) {
            PlacedNode(context, nodeId).origin = ImVec2(static_cast<float>(x), static_cast<float>(y));
        }
    }
}

bool ReadStateFile(const std::string& path, std::string& text) {
    std::string error;
    if (Platform::ReadTextFile(Platform::NativePath(path), MaxLayoutBytes, text, error, MaxLayoutLineBytes))
        return true;
    if (!error.empty())
        Platform::Log(Platform::LogLevel::Error, "The node layout %s is not read: %s.\n", path.c_str(), error.c_str());
    return false;
}

bool LoadStateFromFile(const std::string& path) {
    std::string text;
    if (!ReadStateFile(path, text))
        return false;
    LoadStateFromText(text);
    return true;
}

}  // namespace BK::Editor::Nodes
