// The graph editor window.
#include "editor/windows/BlackboardEditor.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/EditorHooks.h"
#include "core/EventBus.h"
#include "editor/core/ItemRegistry.h"
#include "events/BlackboardEvents.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "visual_scripting/BlackboardManager.h"

namespace BK::Editor {

namespace {

Manager::BlackboardManager* Boards() {
    return Manager::BlackboardManager::Current();
}

void Notify(const std::string& message) {
    if (CurrentEditor())
        CurrentEditor()->PushPopUpNotification(message);
}

// A typed board path stays inside the resource folder: relative, under "Resources/", no "..".
bool InsideResources(const std::string& path) {
    const std::filesystem::path typed(path);
    if (typed.is_absolute() || path.rfind("Resources/", 0) != 0 || path.back() == '/')
        return false;
    for (const auto& part : typed) {
        if (part == "..")
            return false;
    }
    return true;
}

// The board's ids in ascending order, so that the board list does not change its order between frames.
std::vector<uint16_t> BoardIds(const Manager::BlackboardManager& manager) {
    std::vector<uint16_t> ids;
    for (const auto& [id, board] : manager.Boards())
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A fresh node of the same kind and name on the board (built from its prototype: values, links
// and flow targets are not carried over); -1 when the board holds no such node or it cannot be
// made. Variable nodes are not cloned here.
int CloneNode(Manager::BlackboardManager& manager, Blackboard& board, int nodeId) {
    const uint16_t id = board.boardId;
    if (const auto found = board.eventNodes.find(nodeId); found != board.eventNodes.end()) {
        const auto clone = manager.CreateEventNode(id, found->second->name);
        if (!clone)
            return -1;
        clone->boardId = id;
        return clone->id;
    }
    if (const auto found = board.triggerNodes.find(nodeId); found != board.triggerNodes.end()) {
        const auto clone = manager.CreateTriggerNode(id, found->second->name);
        return clone ? clone->id : -1;
    }
    if (const auto found = board.methodNodes.find(nodeId); found != board.methodNodes.end()) {
        const auto clone = manager.CreateMethodNode(id, found->second->name);
        return clone ? clone->id : -1;
    }
    if (const auto found = board.functionNodes.find(nodeId); found != board.functionNodes.end()) {
        const auto clone = manager.CreateFunctionNode(id, found->second->name);
        return clone ? clone->id : -1;
    }
    return -1;
}

// An 8-byte payload holding the prototype's address.
template <class Node>
void DragSource(const char* type, const Node* prototype) {
    if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID))
        return;
    ImGui::SetDragDropPayload(type, &prototype, sizeof(prototype));
    ImGui::TextUnformatted(prototype->name.c_str());
    ImGui::EndDragDropSource();
}

}  // namespace

// [SECTION] construction

BlackboardEditor::BlackboardEditor(bool open) : ImGuiWindows(open) {
    EventBus::Subscribe<NewSceneEvent>(this, [this](const NewSceneEvent*) {
        currentDataId = 0;
        return false;
    });
    EventBus::Subscribe<ResetBBData>(this, [this](const ResetBBData*) {
        currentDataId = 0;
        return true;
    });
    canvas_ = Nodes::CreateContext();
    Nodes::SetCurrentContext(canvas_);
    // A board save writes what the canvas shows (the current board when the editor saves it).
    Blackboard::layoutSource = [this](const Blackboard&) {
        Nodes::SetCurrentContext(canvas_);
        return Nodes::SaveStateToText();
    };
}

BlackboardEditor::~BlackboardEditor() {
    Blackboard::layoutSource = nullptr;
    Nodes::FreeContext(canvas_);
    EventBus::Unsubscribe(this);
}

// [SECTION] one frame

void BlackboardEditor::Update(std::shared_ptr<BKCS::World>&) {
    Nodes::SetCurrentContext(canvas_);
    ImGui::SetNextWindowPos(ImVec2(320.0f, 40.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(670.0f, 660.0f), ImGuiCond_FirstUseEver);
    ImGui::Begin("BlackboardEditor", &open, ImGuiWindowFlags_MenuBar);
    if (ImGui::BeginMenuBar()) {
        if (ImGui::BeginMenu("Windows")) {
            if (ImGui::MenuItem("Show Data Window"))
                dataWindowOpen = true;
            if (ImGui::MenuItem("Show Data Inspector"))
                dataInspectorOpen = true;
            ImGui::EndMenu();
        }
        ItemRegistry::Record("Windows");
        ImGui::EndMenuBar();
    }

    Manager::BlackboardManager* manager = Boards();
    const std::shared_ptr<Blackboard> board = manager ? manager->GetBoard(currentBoardId) : nullptr;
    if (!board) {
        // The manager's boards can be cleared while the window keeps its ids; nothing is created.
        if (!reportedMissing_)
            std::printf("BOARD NOT FOUND\n");
        reportedMissing_ = true;
        ImGui::TextColored(ImVec4(1, 0, 0, 1), "BOARD NOT FOUND");
        ImGui::End();
        return;
    }

    reportedMissing_ = false;

    ImGui::SetNextWindowPos(ImVec2(10.0f, 40.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300.0f, 330.0f), ImGuiCond_FirstUseEver);
    ImGui::Begin("Blackboard Data", &dataWindowOpen);
    DrawBoardSection(*board);
    DrawFileSection(*board);
    ImGui::Separator();
    DrawDataSection(*board);
    ImGui::End();

    DrawFunctionSearch();
    if (const std::shared_ptr<Blackboard> shown = manager->GetBoard(currentBoardId))
        DrawNodeList(*shown);

    ImGui::TextColored(ImVec4(1, 0, 0, 1), "Blackboard Id: %u", static_cast<unsigned>(currentBoardId));
    // A board chosen or loaded above may have replaced the one in hand.
    if (const std::shared_ptr<Blackboard> shown = manager->GetBoard(currentBoardId))
        DrawCanvas(*shown);
    ImGui::End();
}

// [SECTION] board section

void BlackboardEditor::DrawBoardSection(Blackboard& board) {
    ImGui::Text("Blackboard Name: ");
    ImGui::SameLine();
    ImGui::InputText("##BBNAME", &board.name);
    ItemRegistry::Record("##BBNAME");
    ImGui::Text("Blackboards");
    ImGui::SameLine();
    Manager::BlackboardManager& manager = *Boards();
    if (ImGui::BeginCombo("##BLACKBOARDLIST", board.name.c_str())) {
        int index = 0;
        uint16_t chosen = 0;
        bool choice = false;
        for (const uint16_t id : BoardIds(manager)) {
            ImGui::PushID(index++);
            if (ImGui::Selectable(manager.GetBoard(id)->name.c_str())) {
                chosen = id;
                choice = true;
            }
            ItemRegistry::Record(manager.GetBoard(id)->name);
            ImGui::PopID();
        }
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.2f, 0.0f, 1.0f));
        if (ImGui::Selectable("New Blackboard")) {
            AddNewBlackboard event;
            event.name = "NEWBLACKBOARD";
            EventBus::Publish(event);
        }
        ItemRegistry::Record("New Blackboard");
        ImGui::PopStyleColor();
        ImGui::EndCombo();
        if (choice)
            ChooseBoard(chosen);
    }
    ItemRegistry::Record("##BLACKBOARDLIST");
}

void BlackboardEditor::ChooseBoard(uint16_t boardId) {
    Manager::BlackboardManager* manager = Boards();
    const std::shared_ptr<Blackboard> chosen = manager ? manager->GetBoard(boardId) : nullptr;
    if (!chosen)
        return;
    if (boardId != currentBoardId) {
        ReloadLayout();
        const auto* instances = manager->Instances(boardId);
        currentDataId = instances && !instances->empty() ? instances->front()->dataId : 0;
    }
    currentBoardId = boardId;
    manager->currentBoardId = boardId;
    LoadLayout();
    boardPath = chosen->path.substr(0, 1023);
}

// [SECTION] path and files

void BlackboardEditor::DrawFileSection(Blackboard& board) {
    ImGui::InputText("Relative Path", &boardPath);
    ItemRegistry::Record("Relative Path");
    if (ImGui::Button("Save"))
        SaveBoard(board, boardPath);
    ItemRegistry::Record("Save");
    ImGui::SameLine();
    if (ImGui::Button("Load"))
        LoadBoard(boardPath);
    ItemRegistry::Record("Load");
}

void BlackboardEditor::SaveBoard(Blackboard& board, const std::string& path) {
    if (!InsideResources(path)) {
        Notify("A board is saved under Resources/: " + path);
        return;
    }
    const uint16_t boardId = board.boardId;
    auto save = [this, boardId, path]() {
        Manager::BlackboardManager* manager = Boards();
        if (!manager || !manager->GetBoard(boardId))
            return;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        if (const std::string layout = manager->GetBoard(boardId)->LayoutPath(); !layout.empty())
            std::filesystem::create_directories(std::filesystem::path(layout).parent_path(), error);
        if (!manager->SaveBoard(boardId, path)) {
            Notify("Board not saved: " + path);
            return;
        }
        ReloadLayout();
        Notify("Saved Board");
    };
    // Saving a board over its own file is the usual case; any other file is asked about first.
    if (path != board.path && std::filesystem::exists(path) && CurrentEditor()) {
        CurrentEditor()->PushPopUpConfirmation("Overwrite " + path + "?", save);
        return;
    }
    save();
}

void BlackboardEditor::LoadBoard(const std::string& path) {
    Manager::BlackboardManager& manager = *Boards();
    for (const auto& [id, board] : manager.Boards()) {
        if (board->path == path)
            return;
    }
    const std::shared_ptr<Blackboard> board = manager.LoadBoard(path);
    if (!board) {
        Notify("Invalid Board");
        return;
    }
    if (const auto* instances = manager.Instances(board->boardId)) {
        for (const auto& data : *instances) {
            data->board = board;
            for (const auto& [id, variable] : board->variableNodes) {
                if (variable && !data->FindVariable(variable->name))
                    data->AddVariable(manager.CloneVariableNode(variable));
            }
        }
    }
    Notify("Loaded Board");
}

// [SECTION] data instances

void BlackboardEditor::DrawDataSection(Blackboard& board) {
    Manager::BlackboardManager& manager = *Boards();
    ImGui::TextColored(ImVec4(1, 0, 0, 1), "Data ID");
    ImGui::SameLine();
    const std::string preview = std::to_string(currentDataId);
    if (ImGui::BeginCombo("##DataList", preview.c_str())) {
        const auto* instances = manager.Instances(board.boardId);
        if (instances) {
            // With entity instances present the board's own (the first) is not offered.
            const size_t first = instances->size() > 1 ? 1 : 0;
            for (size_t i = first; i < instances->size(); ++i) {
                const std::shared_ptr<BlackBoardNS::BlackBoardData> data = (*instances)[i];
                ImGui::PushID(static_cast<int>(i));
                const std::string label = std::to_string(data->dataId);
                if (ImGui::Selectable(label.c_str())) {
                    currentDataId = data->dataId;
                    manager.SetCurrentData(data);
                }
                ItemRegistry::Record(label);
                ImGui::SameLine();
                const bool remove = ImGui::Button("X");
                ImGui::PopID();
                if (remove) {
                    manager.RemoveBlackboardData(board.boardId, data->dataId);
                    break;
                }
            }
        }
        ImGui::EndCombo();
    }
    ItemRegistry::Record("##DataList");
}

// [SECTION] canvas and drops

void BlackboardEditor::DrawCanvas(Blackboard& board) {
    Manager::BlackboardManager& manager = *Boards();
    std::vector<Manager::Link>& links = manager.Links(board.boardId);
    Nodes::BeginCanvas();
    for (size_t i = 0; i < links.size(); ++i)
        Nodes::Link(static_cast<int>(i), links[i].start, links[i].end);
    pendingAction_ = {};
    nodeMenuOpen_ = false;
    DrawNodes(board);
    Nodes::EndCanvas();
    ItemRegistry::Record("Node Canvas");
    // After the drawing, which walks the board's node maps.
    const auto [action, nodeId] = pendingAction_;
    if (action == NodeAction::Delete) {
        manager.currentBoardId = board.boardId;
        manager.DeleteNode(nodeId);
    } else if (action == NodeAction::Clone) {
        if (const int clone = CloneNode(manager, board, nodeId); clone >= 0)
            Nodes::SetNodeScreenSpacePos(clone, ImGui::GetMousePos());
    } else if (action == NodeAction::DebugInfo) {
        if (const BBNode* found = manager.FindNode(nodeId, board.boardId))
            Manager::BlackboardManager::DumpNode(*found);
    }

    AcceptDrops(board);

    // The palette opens on the empty canvas; a node's own menu takes the right click on a node.
    int hovered = 0;
    if (!nodeMenuOpen_ && (!Nodes::IsNodeHovered(&hovered) || ImGui::IsPopupOpen("Node Editor Actions")) &&
        ImGui::BeginPopupContextItem("Node Editor Actions")) {
        DrawNodeEditorActions(board);
        ImGui::EndPopup();
    }

    int start = 0, end = 0, destroyed = 0;
    if (Nodes::IsLinkCreated(&start, &end))
        manager.CreateLink(board.boardId, start, end);
    if (Nodes::IsLinkDestroyed(&destroyed) && destroyed >= 0 && static_cast<size_t>(destroyed) < links.size()) {
        manager.DeleteLink(board.boardId, static_cast<size_t>(destroyed));
        links.erase(links.begin() + destroyed);
    }
}

void BlackboardEditor::AcceptDrops(Blackboard& board) {
    if (!ImGui::BeginDragDropTarget())
        return;
    Manager::BlackboardManager& manager = *Boards();
    const ImVec2 mouse = ImGui::GetMousePos();
    auto prototypeOf = [](const ImGuiPayload* payload) -> const BBNode* {
        if (!payload || payload->DataSize != static_cast<int>(sizeof(void*)))
            return nullptr;
        return *static_cast<const BBNode* const*>(payload->Data);
    };
    if (const BBNode* method = prototypeOf(ImGui::AcceptDragDropPayload("MethodData"))) {
        if (const auto node = manager.CreateMethodNode(board.boardId, method->name))
            Nodes::SetNodeScreenSpacePos(node->id, mouse);
    }
    if (const BBNode* function = prototypeOf(ImGui::AcceptDragDropPayload("FunctionData"))) {
        if (const auto node = manager.CreateFunctionNode(board.boardId, function->name))
            Nodes::SetNodeScreenSpacePos(node->id, mouse);
    }
    if (const BBNode* event = prototypeOf(ImGui::AcceptDragDropPayload("EventData"))) {
        if (const auto node = manager.CreateEventNode(board.boardId, event->name)) {
            node->boardId = board.boardId;
            Nodes::SetNodeScreenSpacePos(node->id, mouse);
        }
    }
    ImGui::EndDragDropTarget();
}

// [SECTION] node drawing

void BlackboardEditor::DrawNodes(Blackboard& board) {
    auto drawAll = [this](auto& nodes, NodeKind kind) {
        for (const auto& [id, node] : nodes) {
            if (!node || !node->active)
                continue;
            Nodes::PushColour(Nodes::Colour::TitleBar, TitleBarColour[kind]);
            Nodes::PushColour(Nodes::Colour::TitleBarSelected, TitleBarSelectedColour[kind]);
            DrawNode(*node, kind);
            Nodes::PopColour(2);
        }
    };
    drawAll(board.variableNodes, VariableKind);
    drawAll(board.functionNodes, FunctionKind);
    drawAll(board.eventNodes, EventKind);
    drawAll(board.triggerNodes, TriggerKind);
    drawAll(board.methodNodes, MethodKind);
}

void BlackboardEditor::DrawNode(BBNode& node, NodeKind kind) {
    ImGui::PushID(node.id);
    Nodes::BeginNode(node.id);
    Nodes::BeginTitleBar();
    const std::string title = kind == TriggerKind  ? node.name + " (Trigger)"
                              : kind == MethodKind ? node.name + " (Method)"
                                                   : node.name;
    ImGui::TextUnformatted(title.c_str());
    Nodes::EndTitleBar();

    Nodes::PushColour(Nodes::Colour::Pin, FlowPinColour);
    if (kind == EventKind || kind == MethodKind) {
        for (const FlowPin& flow : node.flowPins) {
            Nodes::BeginOutputAttribute(flow.id);
            Nodes::EndOutputAttribute();
        }
    } else if (kind == FunctionKind || kind == TriggerKind) {
        if (!node.flowPins.empty()) {
            Nodes::BeginInputAttribute(node.flowPins.front().id);
            Nodes::EndInputAttribute();
        }
        for (const FlowPin& flow : node.flowPins) {
            Nodes::BeginOutputAttribute(flow.id + 1);
            Nodes::EndOutputAttribute();
            ImGui::Spacing();
        }
    }
    Nodes::PopColour();
    ImGui::Spacing();

    TypeNameRegistry& typeNames = TypeNameRegistry::Instance();
    for (const InputPin& pin : node.inputs) {
        if (pin.isReference)
            Nodes::PushColour(Nodes::Colour::Pin, ReferencePinColour);
        Nodes::BeginInputAttribute(pin.id);
        const std::string& label = !pin.name.empty()            ? pin.name
                                   : typeNames.Find(pin.typeId) ? typeNames[pin.typeId]
                                                                : pin.name;
        ImGui::TextUnformatted(label.c_str());
        Nodes::EndInputAttribute();
        if (pin.isReference)
            Nodes::PopColour();
    }
    ImGui::Spacing();
    for (const Pin& pin : node.outputs) {
        if (pin.isReference)
            Nodes::PushColour(Nodes::Colour::Pin, ReferencePinColour);
        Nodes::BeginOutputAttribute(pin.id);
        std::string label = pin.name;
        if (label.empty() && pin.value && typeNames.Find(pin.value->typeId))
            label = typeNames[pin.value->typeId];
        ImGui::TextUnformatted(label.c_str());
        Nodes::EndOutputAttribute();
        if (pin.isReference)
            Nodes::PopColour();
    }
    Nodes::EndNode();
    if (ImGui::BeginPopupContextItem("Action")) {
        nodeMenuOpen_ = true;
        if (ImGui::MenuItem("Delete"))
            pendingAction_ = {NodeAction::Delete, node.id};
        ItemRegistry::Record("Delete");
        if (ImGui::MenuItem("Clone"))
            pendingAction_ = {NodeAction::Clone, node.id};
        ItemRegistry::Record("Clone");
        if (ImGui::MenuItem("Debug Info"))
            pendingAction_ = {NodeAction::DebugInfo, node.id};
        ItemRegistry::Record("Debug Info");
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

// [SECTION] palettes

const char* BlackboardEditor::FunctionCategoryLabel(int category) {
    static constexpr const char* labels[] = {"Basic",   "Vector", "Matrix", "Entity", "Events",
                                             "Physics", "Render", "Audio",  "Others"};
    return category >= 0 && category < 9 ? labels[category] : nullptr;
}

const char* BlackboardEditor::FunctionSubcategoryLabel(int subcategory) {
    static constexpr const char* labels[] = {"Set", "Others", "Add", "Sub", "Mul", "Div", "Comp", "Validity"};
    return subcategory >= 0 && subcategory < 8 ? labels[subcategory] : "Others";
}

const char* BlackboardEditor::EventGroupLabel(int group) {
    return group == 0 ? "Mouse" : group == 1 ? "Keyboard" : "Others";
}

const char* BlackboardEditor::EventSubgroupLabel(int subgroup) {
    return subgroup == 0 ? "Triggered" : subgroup == 1 ? "Released" : subgroup == 2 ? "Down" : "Others";
}

void BlackboardEditor::DrawFunctionSearch() {
    const Manager::BlackboardManager& manager = *Boards();
    ImGui::SetNextWindowPos(ImVec2(10.0f, 380.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300.0f, 330.0f), ImGuiCond_FirstUseEver);
    ImGui::Begin("Function Search", &functionSearchOpen);
    ImGui::InputText("Function Name", searchText, sizeof(searchText));
    ItemRegistry::Record("Function Name");
    const std::string_view prefix(searchText);
    auto list = [prefix](const auto& prototypes, const char* payload) {
        int index = 0;
        for (const auto& [name, prototype] : prototypes) {
            ImGui::PushID(index++);
            if (name.compare(0, prefix.size(), prefix) == 0) {
                ImGui::Selectable(name.c_str());
                ItemRegistry::Record(name);
                DragSource(payload, prototype.get());
            }
            ImGui::PopID();
        }
    };
    if (ImGui::CollapsingHeader("Functions"))
        list(manager.FunctionPrototypes(), "FunctionData");
    ItemRegistry::Record("Functions");
    if (ImGui::CollapsingHeader("Events"))
        list(manager.EventPrototypes(), "EventData");
    ItemRegistry::Record("Events");
    ImGui::End();
}

void BlackboardEditor::DrawNodeList(Blackboard& board) {
    ImGui::SetNextWindowPos(ImVec2(1000.0f, 40.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(270.0f, 330.0f), ImGuiCond_FirstUseEver);
    ImGui::Begin("Node List", &nodeListOpen);
    int chosen = -1;
    auto list = [&chosen](const char* header, const auto& nodes) {
        const bool open = ImGui::CollapsingHeader(header);
        ItemRegistry::Record(header);
        if (!open)
            return;
        for (const auto& [id, node] : nodes) {
            if (!node)
                continue;
            ImGui::PushID(id);
            if (ImGui::Selectable(node->name.c_str()))
                chosen = id;
            ItemRegistry::Record(node->name);
            ImGui::PopID();
        }
    };
    list("Functions", board.functionNodes);
    list("Events", board.eventNodes);
    list("Variables", board.variableNodes);
    list("Trigger", board.triggerNodes);
    list("Method", board.methodNodes);
    if (chosen >= 0) {
        Nodes::SetCurrentContext(canvas_);
        Nodes::MoveToNode(chosen);
    }
    ImGui::End();
}

void BlackboardEditor::DrawNodeEditorActions(Blackboard& board) {
    Manager::BlackboardManager& manager = *Boards();
    const ImVec2 place = ImGui::GetMousePosOnOpeningCurrentPopup();
    int created = -1;
    // The GUI appends a menu opened again under the same label to the first one, so each
    // category shows once, in the order the name-ordered walk first reaches it.
    if (ImGui::BeginMenu("Functions")) {
        for (const auto& [name, prototype] : manager.FunctionPrototypes()) {
            const char* category = FunctionCategoryLabel(prototype->category);
            if (!category || !ImGui::BeginMenu(category))
                continue;
            if (ImGui::BeginMenu(FunctionSubcategoryLabel(prototype->subcategory))) {
                if (ImGui::MenuItem(name.c_str())) {
                    if (const auto node = manager.CreateFunctionNode(board.boardId, name))
                        created = node->id;
                }
                ItemRegistry::Record(name);
                ImGui::EndMenu();
            }
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    ItemRegistry::Record("Functions");
    if (ImGui::BeginMenu("Events")) {
        for (const auto& [name, prototype] : manager.EventPrototypes()) {
            if (!ImGui::BeginMenu(EventGroupLabel(prototype->group)))
                continue;
            if (ImGui::BeginMenu(EventSubgroupLabel(prototype->subgroup))) {
                if (ImGui::MenuItem(name.c_str())) {
                    if (const auto node = manager.CreateEventNode(board.boardId, name)) {
                        node->boardId = board.boardId;
                        created = node->id;
                    }
                }
                ItemRegistry::Record(name);
                ImGui::EndMenu();
            }
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    ItemRegistry::Record("Events");
    if (ImGui::BeginMenu("Triggers")) {
        for (const auto& [name, prototype] : manager.MethodPrototypes()) {
            if (ImGui::MenuItem(name.c_str())) {
                if (const auto node = manager.CreateTriggerNode(board.boardId, name))
                    created = node->id;
            }
            ItemRegistry::Record(name);
        }
        ImGui::EndMenu();
    }
    ItemRegistry::Record("Triggers");
    if (created >= 0)
        Nodes::SetNodeScreenSpacePos(created, place);
}

// [SECTION] layout files

void BlackboardEditor::ReloadLayout() {
    Manager::BlackboardManager* manager = Boards();
    const std::shared_ptr<Blackboard> board = manager ? manager->GetBoard(currentBoardId) : nullptr;
    Nodes::CanvasContext* fresh = Nodes::CreateContext();
    Nodes::FreeContext(canvas_);
    canvas_ = fresh;
    Nodes::SetCurrentContext(canvas_);
    if (board && !board->LayoutPath().empty())
        Nodes::LoadStateFromFile(board->LayoutPath());
}

void BlackboardEditor::LoadLayout() {
    Manager::BlackboardManager* manager = Boards();
    const std::shared_ptr<Blackboard> board = manager ? manager->GetBoard(currentBoardId) : nullptr;
    const std::string path = board ? board->LayoutPath() : std::string();
    if (path.empty() || !std::ifstream(path)) {
        Notify("Board layout file missing");
        return;
    }
    ReloadLayout();
}

}  // namespace BK::Editor
