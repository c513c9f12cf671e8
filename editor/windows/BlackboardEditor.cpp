// The graph editor window.
#include "editor/windows/BlackboardEditor.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/EditorHooks.h"
#include "core/EventBus.h"
#include "editor/core/DockLayout.h"
#include "editor/core/ItemRegistry.h"
#include "events/BlackboardEvents.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "platform/GameFolder.h"
#include "platform/Log.h"
#include "visual_scripting/BlackboardManager.h"

namespace BK::Editor {

namespace {

// Draws the node graph editor: a canvas and the panels around it, all working on boards owned by
// the board manager. In each frame Update makes this window's canvas context current, looks up the
// board by currentBoardId, draws the panels and then the canvas. Panels pass things to the canvas
// as drag payloads, either a variable's id or a prototype's address, and the canvas turns drops,
// menu choices and link changes into manager calls. The panels share currentBoardId, currentDataId
// and selectedVariable and may change them mid-frame, so the board is looked up again before the
// node list and the canvas.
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
    // Searching backwards from position 0 is a prefix test. It also rejects the empty path, so
    // back() is not reached without a character to read. A trailing slash names a folder rather
    // than a file: "Resources/a.board" passes, "Resources/" does not.
    if (typed.is_absolute() || path.rfind("Resources/", 0) != 0 || path.back() == '/')
        return false;
    // Whole path elements are compared, so a name such as "a..b" is accepted while
    // "Resources/../a" is not. The test is purely textual; links on disk are looked at when the
    // folders are made.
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

// An 8-byte payload holding the prototype's address.
template <class Node>
void DragSource(const char* type, const Node* prototype) {
    if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID))
        return;
    // ImGui copies the pointer's bytes, so passing the address of a parameter is fine. The
    // prototype itself is not copied and has to outlive the drag.
    ImGui::SetDragDropPayload(type, &prototype, sizeof(prototype));
    ImGui::TextUnformatted(prototype->name.c_str());
    ImGui::EndDragDropSource();
}

}  // namespace

// [SECTION] construction

namespace {
// Where the data panel first floats, without a dock layout or a stored place.
const ImVec2 DataPosition(10.0f, 40.0f);
const ImVec2 DataSize(300.0f, 480.0f);
}  // namespace

BlackboardEditor::BlackboardEditor(bool open, DockLayout* dock) : ImGuiWindows(open), dock_(dock) {
    // Both handlers capture this and are registered under it, so the destructor has to unsubscribe
    // them. They set the data id to 0, the value ChooseBoard also uses for a board without
    // instances.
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
        // A save can be asked for outside Update, when another context may be current, so the
        // canvas is selected again before its state is read.
        Nodes::SetCurrentContext(canvas_);
        return Nodes::SaveStateToText();
    };
}

BlackboardEditor::~BlackboardEditor() {
    // The hook captures this and reads canvas_, so it is cleared before the canvas is freed.
    Blackboard::layoutSource = nullptr;
    Nodes::FreeContext(canvas_);
    EventBus::Unsubscribe(this);
}

// [SECTION] one frame

bool BlackboardEditor::BeginPanel(const char* title, bool* panelOpen, ImVec2 position, ImVec2 size,
                                  ImGuiWindowFlags flags) {
    // The result tells the caller whether a window was begun: after true it must call End, after
    // false it must not. It is not Begin's own result, so the contents of a collapsed panel are
    // still submitted.
    if (dock_ && !dock_->Shown(title))
        return false;
    ImGui::SetNextWindowPos(position, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
    // A later SetNextWindow call replaces an earlier one, so a place given by the dock layout wins
    // over the first-use defaults above.
    if (dock_)
        dock_->PlaceNextWindow(title);
    ImGui::Begin(title, panelOpen, flags);
    return true;
}

void BlackboardEditor::Update(std::shared_ptr<BKCS::World>&) {
    Nodes::SetCurrentContext(canvas_);
    // Docked, the canvas can be behind another tab while its panels show.
    const bool canvasShown = BeginPanel(Windows::BlackboardEditor.title, &open, ImVec2(320.0f, 40.0f),
                                        ImVec2(670.0f, 660.0f), ImGuiWindowFlags_MenuBar);
    if (canvasShown && ImGui::BeginMenuBar()) {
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
            Platform::Log(Platform::LogLevel::Error, "BOARD NOT FOUND\n");
        // The flag keeps the error from being logged in every frame. It is cleared once a board is
        // found, so a later loss is logged again.
        reportedMissing_ = true;
        if (canvasShown) {
            ImGui::TextColored(ImVec4(1, 0, 0, 1), "BOARD NOT FOUND");
            ImGui::End();
        }
        // The board list stays, so that another board can be chosen.
        if (manager && BeginPanel(Windows::BlackboardData.title, &dataWindowOpen, DataPosition, DataSize)) {
            DrawBoardList("");
            ImGui::End();
        }
        return;
    }

    reportedMissing_ = false;

    if (BeginPanel(Windows::BlackboardData.title, &dataWindowOpen, DataPosition, DataSize)) {
        // A choice made here changes currentBoardId at once, but the sections below that take a
        // board still work on the one in hand, which the shared pointer keeps alive until Update
        // ends.
        DrawBoardSection(*board);
        DrawFileSection(*board);
        ImGui::Separator();
        DrawDataSection(*board);
        // Has to run before the two calls that read its results: DrawAddVariable takes typeNames
        // and defaultValues from it, and DrawVariableLists skips types without a default.
        CollectTypes();
        DrawAddVariable(*board);
        ImGui::Separator();
        DrawHeaderButtons();
        DrawVariableLists(*board);
        ImGui::End();
    }

    if (BeginPanel(Windows::DataInspector.title, &dataInspectorOpen, ImVec2(320.0f, 560.0f), ImVec2(330.0f, 150.0f))) {
        if (selectedVariable) {
            if (ImGui::Button("Clear Selected"))
                selectedVariable.reset();
            ItemRegistry::Record("Clear Selected");
        }
        // Tested a second time because "Clear Selected" may just have reset it, and the inspector
        // dereferences it unchecked.
        if (selectedVariable)
            DrawDataInspector();
        ImGui::End();
    }

    // This panel and the next use the manager without a null check. That holds because a frame
    // without a board, and so one without a manager, has already returned.
    DrawMethodViewer();
    DrawFunctionSearch();
    if (const std::shared_ptr<Blackboard> shown = manager->GetBoard(currentBoardId))
        DrawNodeList(*shown);

    // The canvas window was begun at the top and has stayed on ImGui's window stack beneath the
    // panels, so from here on the drawing lands in it again. If it was not begun there is nothing
    // to draw into or to end.
    if (!canvasShown)
        return;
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
    DrawBoardList(board.name.c_str());
}

// Needs a manager, which both callers have made sure of. The preview is the text of the closed
// combo; it is empty when there is no current board to name.
void BlackboardEditor::DrawBoardList(const char* preview) {
    ImGui::Text("Blackboards");
    ImGui::SameLine();
    Manager::BlackboardManager& manager = *Boards();
    if (ImGui::BeginCombo("##BLACKBOARDLIST", preview)) {
        int index = 0;
        uint16_t chosen = 0;
        // A flag of its own marks the choice, because a chosen id of 0 could not be told from no
        // choice. The switch waits until the combo is closed, since it replaces the canvas and the
        // current board.
        bool choice = false;
        for (const uint16_t id : BoardIds(manager)) {
            // Boards may share a name, as new ones all ask for the same one, and ImGui tells equal
            // labels apart only by the pushed ID.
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
    // Choosing the board already shown skips this part, so the selected data instance stays.
    // Another board starts with its first instance, or with 0 when it has none.
    if (boardId != currentBoardId) {
        ReloadLayout();
        const auto* instances = manager->Instances(boardId);
        currentDataId = instances && !instances->empty() ? instances->front()->dataId : 0;
    }
    // The id has to be set before LoadLayout, which finds the layout file through currentBoardId.
    // The manager keeps its own current board, and the two are set together here.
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
    // The save may run much later, after a confirmation, so the closure takes the id and a copy of
    // the path instead of the board reference and looks the board up again. If the board has gone
    // by then, nothing is saved.
    const uint16_t boardId = board.boardId;
    auto save = [this, boardId, path]() {
        Manager::BlackboardManager* manager = Boards();
        if (!manager || !manager->GetBoard(boardId))
            return;
        // Folders are made only inside the game folder; a save through a link out is refused below.
        const auto makeFolder = [](const std::filesystem::path& folder) {
            std::error_code error;
            // A folder that cannot be made is not reported here; the result of SaveBoard decides
            // what the user is told.
            if (!Platform::LeavesGameFolder(folder.string()))
                std::filesystem::create_directories(folder, error);
        };
        makeFolder(std::filesystem::path(path).parent_path());
        if (const std::string layout = manager->GetBoard(boardId)->LayoutPath(); !layout.empty())
            makeFolder(std::filesystem::path(layout).parent_path());
        if (!manager->SaveBoard(boardId, path)) {
            Notify("Board not saved: " + path);
            return;
        }
        // The reload must follow the save. It throws the canvas away, and the layout hook reads
        // node positions from that canvas, so the other order would lose moves not yet saved.
        ReloadLayout();
        Notify("Saved Board");
    };
    // Saving a board over its own file is the usual case; any other file is asked about first.
    if (path != board.path && std::filesystem::exists(path) && CurrentEditor()) {
        CurrentEditor()->PushPopUpConfirmation("Overwrite " + path + "?", save);
        return;
    }
    // Reached for a new file, for the board's own file, and also when there is no editor that
    // could ask the question.
    save();
}

void BlackboardEditor::LoadBoard(const std::string& path) {
    Manager::BlackboardManager& manager = *Boards();
    // A path that is already loaded ends the call quietly, so the same file does not become two
    // boards. The paths are compared as text, so two spellings of one file count as different.
    for (const auto& [id, board] : manager.Boards()) {
        if (board->path == path)
            return;
    }
    const std::shared_ptr<Blackboard> board = manager.LoadBoard(path);
    if (!board) {
        Notify("Invalid Board");
        return;
    }
    // Data instances can already exist under the loaded board's id. They are pointed at the new
    // board and given the variables they lack: with "health" and "speed" on the board, an instance
    // holding only "health" keeps its value and gains a clone of "speed". The match is by name.
    if (const auto* instances = manager.Instances(board->boardId)) {
        for (const auto& data : *instances) {
            data->board = board;
            for (const auto& variable : board->nodes.Of<VariableNode>()) {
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
                // A copy of the shared pointer, so the instance outlives its removal from the list
                // further down.
                const std::shared_ptr<BlackBoardNS::BlackBoardData> data = (*instances)[i];
                ImGui::PushID(static_cast<int>(i));
                const std::string label = std::to_string(data->dataId);
                if (ImGui::Selectable(label.c_str())) {
                    currentDataId = data->dataId;
                    manager.SetCurrentData(data);
                    if (selectedVariable) {
                        const auto shown = manager.GetBlackboardData(board.boardId, currentDataId).lock();
                        if (VariableNode* same = shown ? shown->FindVariable(selectedVariable->name) : nullptr) {
                            // The selection follows to the variable of the same name in the new
                            // instance. FindVariable gives a raw pointer, but selectedVariable
                            // shares ownership, so the table is searched for the entry with that
                            // address. Without a match the former selection stays.
                            for (const auto& [id, variable] : shown->variables) {
                                if (variable.get() == same)
                                    selectedVariable = variable;
                            }
                        }
                    }
                }
                ItemRegistry::Record(label);
                ImGui::SameLine();
                const bool remove = ImGui::Button("X");
                ImGui::PopID();
                if (remove) {
                    manager.RemoveBlackboardData(board.boardId, data->dataId);
                    // The removal changes the list being walked, so the loop ends here and the
                    // next frame lists what is left.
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
    // A link's canvas id is its index in the list. That is what lets the id reported by
    // IsLinkDestroyed be used as an index below.
    for (size_t i = 0; i < links.size(); ++i)
        Nodes::Link(static_cast<int>(i), links[i].start, links[i].end);
    // Both are set by DrawNode while the nodes are drawn, so they are reset first; otherwise a
    // choice from the previous frame would be carried out again.
    pendingAction_ = {};
    nodeMenuOpen_ = false;
    DrawNodes(board);
    Nodes::EndCanvas();
    ItemRegistry::Record("Node Canvas");
    // After the drawing, which walks the board's node table.
    const auto [action, nodeId] = pendingAction_;
    if (action == NodeAction::Delete) {
        // DeleteNode is given only a node id, so the board it belongs to is made the manager's
        // current one first.
        manager.currentBoardId = board.boardId;
        manager.DeleteNode(nodeId);
    } else if (action == NodeAction::Clone) {
        if (const auto clone = manager.CloneNode(board.boardId, nodeId))
            Nodes::SetNodeScreenSpacePos(clone->id, ImGui::GetMousePos());
    } else if (action == NodeAction::DebugInfo) {
        if (const BBNode* found = manager.FindNode(nodeId, board.boardId))
            Manager::BlackboardManager::DumpNode(*found);
    }

    // The drop target here and the context popup below attach to the item submitted last, so no
    // other widget may be put between the end of the canvas and these calls.
    AcceptDrops(board);

    // The palette opens on the empty canvas; a node's own menu takes the right click on a node.
    int hovered = 0;
    // The popup test keeps an open palette alive when the mouse passes over a node. Without it the
    // palette would not be submitted in that frame and would close.
    if (!nodeMenuOpen_ && (!Nodes::IsNodeHovered(&hovered) || ImGui::IsPopupOpen("Node Editor Actions")) &&
        ImGui::BeginPopupContextItem("Node Editor Actions")) {
        DrawNodeEditorActions(board);
        ImGui::EndPopup();
    }

    int start = 0, end = 0, destroyed = 0;
    if (Nodes::IsLinkCreated(&start, &end))
        manager.CreateLink(board.boardId, start, end);
    if (Nodes::IsLinkDestroyed(&destroyed) && destroyed >= 0 && static_cast<size_t>(destroyed) < links.size()) {
        // DeleteLink is given the index, so it has to run while the entry is still in the list;
        // the entry is erased afterwards.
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
        // The size is checked before the bytes are read as a pointer. Callers use only the
        // prototype's name, and the manager makes the new node from that.
        if (!payload || payload->DataSize != static_cast<int>(sizeof(void*)))
            return nullptr;
        return *static_cast<const BBNode* const*>(payload->Data);
    };
    // A drag carries one payload type, so at most one of the four branches acts on a drop. This
    // one takes a 32-bit variable id where the others take an address.
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("BlackboardData");
        payload && payload->DataSize == static_cast<int>(sizeof(int32_t)))
        DropVariable(board, *static_cast<const int32_t*>(payload->Data));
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

// [SECTION] variables

namespace {

// The types a variable can be added with, by their registry names; the inspector also edits Vec2.
template <class F>
bool WithVariableType(const std::string& name, bool inspector, F&& f) {
    // The null pointer carries nothing but a type: the callback reads it with decltype and must
    // not dereference it. For an unknown name the callback is not called and the result is false.
    if (name == "bool")
        f(static_cast<bool*>(nullptr));
    else if (name == "int")
        f(static_cast<int*>(nullptr));
    else if (name == "float")
        f(static_cast<float*>(nullptr));
    else if (name == "double")
        f(static_cast<double*>(nullptr));
    else if (name == "Vec2" && inspector)
        f(static_cast<Math::Vec2*>(nullptr));
    else if (name == "Vec3")
        f(static_cast<Math::Vec3*>(nullptr));
    else if (name == "Vec4")
        f(static_cast<Math::Vec4*>(nullptr));
    else if (name == "Mat2")
        f(static_cast<Math::Mat2*>(nullptr));
    else if (name == "Mat3")
        f(static_cast<Math::Mat3*>(nullptr));
    else if (name == "Mat4")
        f(static_cast<Math::Mat4*>(nullptr));
    else if (name == "std::string")
        f(static_cast<std::string*>(nullptr));
    else
        return false;
    return true;
}

// Edits a copy of the value and writes it back in each frame, changed or not. The cell must hold a
// T. Several fields have an empty or blank label, so a caller that draws more than one thing in a
// window has to push an ID around this call. The branches are chosen at compile time because their
// widgets would not compile for the other types.
template <class T>
void ValueEditor(TypeObject& cell) {
    T value = cell.Get<T>();
    ImGui::Text("Value");
    if constexpr (std::is_same_v<T, bool>) {
        ImGui::SameLine();
        ImGui::Checkbox("", &value);
    } else if constexpr (std::is_same_v<T, int>) {
        ImGui::SameLine();
        ImGui::InputInt("", &value, 1, 100);
    } else if constexpr (std::is_same_v<T, float>) {
        ImGui::SameLine();
        ImGui::InputFloat("", &value, 0.0f, 0.0f, "%.3f", ImGuiInputTextFlags_CharsScientific);
    } else if constexpr (std::is_same_v<T, double>) {
        ImGui::SameLine();
        ImGui::InputDouble("Value", &value, 0.0, 0.0, "%.6f", ImGuiInputTextFlags_CharsScientific);
    } else if constexpr (std::is_same_v<T, Math::Vec2>) {
        ImGui::SameLine();
        ImGui::InputFloat2(" ", &value[0], "%.3f");
    } else if constexpr (std::is_same_v<T, Math::Vec3>) {
        ImGui::SameLine();
        ImGui::InputFloat3(" ", &value[0], "%.3f");
    } else if constexpr (std::is_same_v<T, Math::Vec4>) {
        ImGui::SameLine();
        ImGui::InputFloat4(" ", &value[0], "%.3f");
    } else if constexpr (std::is_same_v<T, std::string>) {
        ImGui::InputText(" ", &value);
    } else {
        // Matrices: one row of fields per column vector, in memory order.
        constexpr int size = T::length();
        // A 3x3 matrix gives "Row 1" to "Row 3"; each field group writes three neighbouring
        // floats, starting at the first element of value[row].
        for (int row = 0; row < size; ++row) {
            const std::string label = "Row " + std::to_string(row + 1);
            if constexpr (size == 2)
                ImGui::InputFloat2(label.c_str(), &value[row][0], "%.3f");
            else if constexpr (size == 3)
                ImGui::InputFloat3(label.c_str(), &value[row][0], "%.3f");
            else
                ImGui::InputFloat4(label.c_str(), &value[row][0], "%.3f");
        }
    }
    cell.Set<T>(value);
}

bool HasVisibleCharacter(const std::string& name) {
    return name.find_first_not_of(' ') != std::string::npos && name.find_first_not_of('\t') != std::string::npos;
}

}  // namespace

void BlackboardEditor::CollectTypes() {
    // The names are gathered anew in each frame, so types registered later turn up without further
    // work. Names containing "Component" are left out of the type combo.
    typeNames.clear();
    for (const auto& entry : TypeNameRegistry::Instance().Names()) {
        const auto id = entry.first;  // a copy: clang 14 cannot capture a structured binding
        const std::string& name = entry.second;
        if (name.empty())
            continue;
        if (name.find("Component") == std::string::npos)
            typeNames.push_back(name);
        // A type that has its default is left alone, so the value being typed, its header state
        // and its count survive from frame to frame. A type WithVariableType does not know never
        // gets a default, so it passes here in each frame and its header is set back to hidden.
        if (defaultValues.contains(id))
            continue;
        WithVariableType(name, false, [this, id](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            defaultValues[id] = std::make_shared<TypeObject>(T{});
        });
        headerVisible[name] = false;
        variableCount[name] = 0;
    }
}

void BlackboardEditor::DrawAddVariable(Blackboard& board) {
    ImGui::Separator();
    ImGui::Text("Name:");
    ImGui::SameLine();
    ImGui::PushID(0);
    ImGui::InputText("", &newVariableName);
    ItemRegistry::Record("Variable Name");
    ImGui::PopID();
    ImGui::Text("Type");
    ImGui::SameLine();
    ImGui::PushID(1);
    // The pointers refer to the strings inside typeNames and stay valid only while that list is
    // unchanged, so the array is rebuilt for each frame.
    std::vector<const char*> names;
    for (const std::string& name : typeNames)
        names.push_back(name.c_str());
    ImGui::Combo("", &typeIndex, names.data(), static_cast<int>(names.size()));
    ItemRegistry::Record("Variable Type");
    ImGui::PopID();
    // The index is kept between frames while the list is rebuilt, so it can point past the end;
    // the same test covers an empty list.
    if (typeIndex < 0 || typeIndex >= static_cast<int>(typeNames.size()))
        return;
    const std::string typeName = typeNames[static_cast<size_t>(typeIndex)];
    const auto cell =
        std::find_if(TypeNameRegistry::Instance().Names().begin(), TypeNameRegistry::Instance().Names().end(),
                     [&typeName](const auto& entry) { return entry.second == typeName; });
    // The combo can offer registered types that have no default value. For those neither the value
    // field nor the button is drawn.
    if (cell == TypeNameRegistry::Instance().Names().end() || !defaultValues.contains(cell->first))
        return;
    // A reference into the shared defaults, so the typed value stays for the next frame and for
    // the next variable of the same type.
    TypeObject& value = *defaultValues[cell->first];
    WithVariableType(typeName, false, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        ImGui::PushID(2);
        ValueEditor<T>(value);
        ImGui::PopID();
        // This leaves only the callback: the value can be edited first, and the button appears
        // once a name has been typed.
        if (!HasVisibleCharacter(newVariableName))
            return;
        const bool add = ImGui::Button("Add");
        ItemRegistry::Record("Add");
        if (!add)
            return;
        if (Boards()->AddVariable<T>(board.boardId, newVariableName, value.Get<T>())) {
            headerVisible[typeName] = true;
            ++variableCount[typeName];
        }
        // The name is cleared after a click even when the manager refused the variable. The header
        // is opened only for one that was really added.
        newVariableName.clear();
    });
}

void BlackboardEditor::DrawHeaderButtons() {
    if (ImGui::Button("ShowAvailable")) {
        const auto data = Boards()->GetBlackboardData(currentBoardId, currentDataId).lock();
        for (const auto& [id, name] : TypeNameRegistry::Instance().Names()) {
            // A type counts as available once the shown instance has a variable of it; a type
            // counted before is not searched for again. Without an instance only the earlier
            // counts decide. The button opens headers but does not hide the others.
            if (!data || variableCount[name] >= 1)
                continue;
            for (const auto& [variableId, variable] : data->variables) {
                if (variable && variable->value && variable->value->typeId == id)
                    variableCount[name] = 1;
            }
        }
        for (const auto& [name, count] : variableCount) {
            if (count > 0)
                headerVisible[name] = true;
        }
    }
    ItemRegistry::Record("ShowAvailable");
    ImGui::SameLine();
    if (ImGui::Button("ShowAll")) {
        for (auto& [name, visible] : headerVisible)
            visible = true;
    }
    ItemRegistry::Record("ShowAll");
    ImGui::SameLine();
    if (ImGui::Button("HideAll")) {
        for (auto& [name, visible] : headerVisible)
            visible = false;
    }
    ItemRegistry::Record("HideAll");
}

void BlackboardEditor::DrawVariableLists(Blackboard& board) {
    const auto data = Boards()->GetBlackboardData(board.boardId, currentDataId).lock();
    if (!data)
        return;
    // One counter runs across all types, so that equal names under different headers still get IDs
    // of their own.
    int counter = 0;
    for (const auto& [typeId, name] : TypeNameRegistry::Instance().Names()) {
        // Only the types a variable can be added with have lists, whatever ShowAll set.
        if (name.empty() || name.find("Component") != std::string::npos || !defaultValues.contains(typeId))
            continue;
        bool& visible = headerVisible[name];
        if (!visible)
            continue;
        // Passing the flag gives the header a close button. ImGui writes false into it, and from
        // the next frame on the list stays hidden until one of the buttons above or a new variable
        // shows it again.
        const bool open = ImGui::CollapsingHeader(name.c_str(), &visible);
        ItemRegistry::Record(name);
        if (!open)
            continue;
        for (const auto& [id, variable] : data->variables) {
            if (!variable || !variable->value || variable->value->typeId != typeId)
                continue;
            ImGui::PushID(counter++);
            ImGui::AlignTextToFramePadding();
            if (ImGui::Selectable(variable->name.c_str()))
                selectedVariable = variable;
            ItemRegistry::Record(variable->name);
            bool remove = false;
            if (ImGui::BeginPopupContextItem("Variable Action")) {
                remove = ImGui::Selectable("Delete");
                ItemRegistry::Record("Delete Variable");
                ImGui::EndPopup();
            }
            if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
                // The payload holds the id rather than an address. DropVariable looks it up when
                // it lands, first among the board's nodes and then in the current instance, so a
                // variable that has gone in between is simply not found.
                const int32_t nodeId = variable->id;
                ImGui::SetDragDropPayload("BlackboardData", &nodeId, sizeof(nodeId));
                ImGui::TextUnformatted(variable->name.c_str());
                ImGui::EndDragDropSource();
            }
            ImGui::PopID();
            if (remove) {
                // The ID is already popped, so the break leaves the stack balanced. It ends only
                // this type's list; the remaining types then walk the changed table from its
                // start.
                DeleteVariable(board, variable);
                break;  // the instance's list has changed
            }
        }
    }
}

void BlackboardEditor::DeleteVariable(Blackboard& board, const std::shared_ptr<VariableNode>& variable) {
    Manager::BlackboardManager& manager = *Boards();
    // The parameter refers to the shared pointer inside the instance's table, and that entry is
    // removed at the end. This copy keeps the node usable until then.
    const std::shared_ptr<VariableNode> keep = variable;
    if (selectedVariable && selectedVariable->id == keep->id)
        selectedVariable.reset();
    // Every canvas node of the variable goes with its links, and no pin keeps pointing at it.
    for (const auto& node : board.nodes.Of<VariableNode>()) {
        // Nodes are matched by name because one variable can stand on the canvas several times
        // under different ids, as DropVariable adds further nodes for the same value.
        if (node && node->name == keep->name)
            manager.UnlinkNode(board.boardId, *node);
    }
    manager.FindVariableNodes(board.boardId, keep->name);
    manager.RemoveDataVariable(board.boardId, keep->id);
}

void BlackboardEditor::DrawDataInspector() {
    // Works on its own shared pointer to the selection, which the caller has checked for null. The
    // name is edited through a copy and stored in each frame, so a change takes effect with the
    // keystroke.
    const std::shared_ptr<VariableNode> node = selectedVariable;
    ImGui::Text("Name: ");
    ImGui::SameLine();
    ImGui::PushID(0);
    std::string name = node->name;
    ImGui::InputText("", &name);
    ItemRegistry::Record("Inspector Name");
    node->name = name;
    TypeNameRegistry& registry = TypeNameRegistry::Instance();
    if (node->value && registry.Find(node->value->typeId)) {
        // The true lets Vec2 through, so such a variable can be edited here although none can be
        // added by hand. A value of an unregistered type shows only its name and id.
        WithVariableType(registry[node->value->typeId], true, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            ImGui::PushID(1);
            ValueEditor<T>(*node->value);
            ImGui::PopID();
        });
    }
    ImGui::Text("eid: %d", node->id);
    ImGui::PopID();
}

void BlackboardEditor::DropVariable(Blackboard& board, int nodeId) {
    Manager::BlackboardManager& manager = *Boards();
    const ImVec2 mouse = ImGui::GetMousePos();
    auto placeReference = [&](const std::shared_ptr<VariableNode>& source) {
        if (const auto node = manager.CreateVariableReference(source, false, 0, -1)) {
            // The reference node is put into the board's table here, which is what makes DrawNodes
            // find and draw it; the canvas is then told where it goes.
            board.nodes.Place(node);
            Nodes::SetNodeScreenSpacePos(node->id, mouse);
        }
    };
    // A canvas variable not yet shown appears where it was dropped; one already shown gets a
    // further node for the same value.
    if (const std::shared_ptr<VariableNode> node = board.nodes.Find<VariableNode>(nodeId)) {
        if (node->active) {
            placeReference(node);
            return;
        }
        // The node exists already and only has to be made visible, so nothing is created. The next
        // drop of the same variable finds it active and adds a reference node instead.
        node->active = true;
        Nodes::SetNodeScreenSpacePos(nodeId, mouse);
        return;
    }
    // A variable without a canvas node (the board's EntityID, or one of an entity's instance) is
    // shown through a node of its own.
    const auto data = manager.GetBlackboardData(board.boardId, currentDataId).lock();
    if (!data)
        return;
    // The dragged id is compared with the keys of the instance chosen in the data list, so
    // dropping a variable that this instance does not hold does nothing.
    for (const auto& [id, variable] : data->variables) {
        if (id == nodeId && variable)
            placeReference(variable);
    }
}

// [SECTION] node drawing

void BlackboardEditor::DrawNodes(Blackboard& board) {
    // By BK::NodeKind: each kind's look and layer. Kind after kind, lowest layer first (a node
    // drawn later lies on top), each kind's nodes in table order.
    static constexpr struct {
        NodeKind look;
        int layer;
    } kinds[] = {{VariableKind, 0}, {FunctionKind, 1}, {EventKind, 2}, {TriggerKind, 3}, {MethodKind, 4}};
    std::vector<std::pair<int, BBNode*>> drawn;
    drawn.reserve(board.nodes.size());
    for (const auto& [id, boardNode] : board.nodes) {
        BBNode* node = boardNode.Get();
        if (node && node->active)
            drawn.emplace_back(static_cast<int>(boardNode.Kind()), node);
    }
    // The sort is stable, so nodes of one layer keep their table order. A table of method M,
    // variable A, function F and variable B is drawn as A, B, F, M.
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const auto& a, const auto& b) { return kinds[a.first].layer < kinds[b.first].layer; });
    for (const auto& [kind, node] : drawn) {
        const NodeKind look = kinds[kind].look;
        Nodes::PushColour(Nodes::Colour::TitleBar, TitleBarColour[look]);
        Nodes::PushColour(Nodes::Colour::TitleBarSelected, TitleBarSelectedColour[look]);
        DrawNode(*node, look);
        Nodes::PopColour(2);
    }
}

// Draws one node as title, flow pins, inputs and outputs. The begin and end calls of the canvas
// library have to nest exactly, and the colour pushed for a reference pin is popped under the same
// condition. The node's ID stays pushed until the end, so the context menu belongs to this node
// alone.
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
        // A flow pin stands for two canvas ids: its own for the way in and the next one for the
        // way out. With flow pins 10 and 20 the node gets a single input 10 and the outputs 11 and
        // 21. Code that gathers a node's links has to look for both ids.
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
        // A pin without a name is labelled with its type's registered name, and stays blank when
        // the type is not registered.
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
        // For an output the type comes from its value, which may be null; such a pin keeps its
        // empty label.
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
        // The choices are only noted here. DrawNodes still holds raw pointers to the nodes it has
        // yet to draw, and this node's id is read again below, so a delete at this point would
        // leave them dangling.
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
    // Category 9 or -1 gives null, and the palette then leaves that function out. A subcategory
    // out of range falls under "Others" instead, so it does not hide anything.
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
    if (!BeginPanel(Windows::FunctionSearch.title, &functionSearchOpen, ImVec2(10.0f, 530.0f), ImVec2(300.0f, 180.0f)))
        return;
    ImGui::InputText("Function Name", searchText, sizeof(searchText));
    ItemRegistry::Record("Function Name");
    // The view is taken after the input field, so the list already follows this frame's typing. An
    // empty text matches all names.
    const std::string_view prefix(searchText);
    auto list = [prefix](const auto& prototypes, const char* payload) {
        int index = 0;
        for (const auto& [name, prototype] : prototypes) {
            ImGui::PushID(index++);
            // Only the start of a name is compared, and case counts: "Set" finds "SetSpeed" but
            // not "OffSet" or "setSpeed". A name shorter than the typed text does not match.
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
    if (!BeginPanel(Windows::NodeList.title, &nodeListOpen, ImVec2(1000.0f, 40.0f), ImVec2(270.0f, 250.0f)))
        return;
    // The choice is carried out after the walk, with -1 standing for none. The active flag is not
    // tested, so a variable not yet shown on the canvas is listed too.
    int chosen = -1;
    static constexpr std::pair<const char*, BK::NodeKind> sections[] = {
        {"Functions", BK::NodeKind::Function}, {"Events", BK::NodeKind::Event},  {"Variables", BK::NodeKind::Variable},
        {"Trigger", BK::NodeKind::Trigger},    {"Method", BK::NodeKind::Method},
    };
    for (const auto& [header, kind] : sections) {
        const bool open = ImGui::CollapsingHeader(header);
        ItemRegistry::Record(header);
        if (!open)
            continue;
        for (const auto& [id, boardNode] : board.nodes) {
            const BBNode* node = boardNode.Kind() == kind ? boardNode.Get() : nullptr;
            if (!node)
                continue;
            ImGui::PushID(id);
            if (ImGui::Selectable(node->name.c_str()))
                chosen = id;
            ItemRegistry::Record(node->name);
            ImGui::PopID();
        }
    }
    if (chosen >= 0) {
        // The move acts on the current context, so this window's canvas is selected before it.
        Nodes::SetCurrentContext(canvas_);
        Nodes::MoveToNode(chosen);
    }
    ImGui::End();
}

void BlackboardEditor::DrawNodeEditorActions(Blackboard& board) {
    Manager::BlackboardManager& manager = *Boards();
    // The new node goes where the palette was opened. By the time an entry is clicked the mouse
    // has moved through the submenus, so its present position would be the wrong one.
    const ImVec2 place = ImGui::GetMousePosOnOpeningCurrentPopup();
    int created = -1;
    // The GUI appends a menu opened again under the same label to the first one, so each
    // category shows once, in the order the name-ordered walk first reaches it.
    if (ImGui::BeginMenu("Functions")) {
        for (const auto& [name, prototype] : manager.FunctionPrototypes()) {
            const char* category = FunctionCategoryLabel(prototype->category);
            // BeginMenu returns false for a closed menu, and then EndMenu must not be called. The
            // entries inside are therefore submitted only while their submenu is open.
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
        // Triggers have no prototypes of their own: a method's name is offered here and the
        // manager makes the trigger node from it.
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

// [SECTION] methods

const std::vector<const char*>& BlackboardEditor::MethodInputTypes() {
    // Each name has to be one that WithMethodInputType accepts. AddMethodInput ignores its result,
    // so an unknown name would be offered in the combo and then do nothing.
    static const std::vector<const char*> types = {"int",  "float", "double", "bool", "Vec2", "Vec3",
                                                   "Vec4", "Mat2",  "Mat3",   "Mat4", "Quat"};
    return types;
}

namespace {

template <class F>
bool WithMethodInputType(const std::string& name, F&& f) {
    // The variable types without strings, with Vec2 and Quat.
    if (name == "std::string")
        return false;
    // Handled here and not in WithVariableType, because that function's callers instantiate
    // ValueEditor for each type it lists, and the editor has no branch for a quaternion.
    if (name == "Quat") {
        f(static_cast<Math::Quat*>(nullptr));
        return true;
    }
    return WithVariableType(name, true, std::forward<F>(f));
}

// Pins cannot be assigned, so the list is rebuilt without the one that goes.
template <class Pins>
void EraseAt(Pins& pins, size_t index) {
    // The remaining pins are moved in order into a new container and so end up at new addresses
    // with their ids unchanged. Anything that points at a pin has to be disconnected before this
    // runs.
    Pins rest;
    for (size_t i = 0; i < pins.size(); ++i) {
        if (i != index)
            rest.emplace_back(std::move(pins[i]));
    }
    pins.swap(rest);
}

}  // namespace

// The names are turned into a prototype and a C++ type. An unknown method or type changes nothing
// and is not reported.
void BlackboardEditor::AddMethodInput(const std::string& method, const std::string& type, const std::string& name) {
    Manager::BlackboardManager& manager = *Boards();
    const auto prototype = manager.MethodPrototypes().find(method);
    if (prototype == manager.MethodPrototypes().end())
        return;
    WithMethodInputType(type, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        manager.AddMethodInput<T>(*prototype->second, name);
    });
}

// Takes one input away from the method's prototype and then from the nodes made of it on all
// boards. The index means the same place everywhere: removing index 1 of a, b, c takes b, and c
// moves up to index 1. An unknown method or an index past the end changes nothing.
void BlackboardEditor::RemoveMethodInput(const std::string& method, size_t index) {
    Manager::BlackboardManager& manager = *Boards();
    const auto prototype = manager.MethodPrototypes().find(method);
    if (prototype == manager.MethodPrototypes().end() || index >= prototype->second->inputs.size())
        return;
    IdManager& ids = IdManager::Instance();
    // The id is read from the pin, so it is freed before the pin is erased.
    ids.FreePinId(prototype->second->inputs[index].id);
    EraseAt(prototype->second->inputs, index);
    // Pins live in deques: erasing one moves the others, so every link of the node is taken down
    // (its pins disconnected) and the ones that remain are made again over the new addresses.
    // Returns the node's links that do not end at the removed pin, all of them taken down.
    auto takeDown = [&manager](uint16_t boardId, BBNode& node, int32_t removed) {
        std::vector<int32_t> ids;
        // Both ids of a flow pin are gathered, the way in and the way out, because a link may end
        // at either of them.
        for (const FlowPin& pin : node.flowPins) {
            ids.push_back(pin.id);
            ids.push_back(pin.id + 1);
        }
        for (const InputPin& pin : node.inputs)
            ids.push_back(pin.id);
        for (const Pin& pin : node.outputs)
            ids.push_back(pin.id);
        std::vector<Manager::Link>& links = manager.Links(boardId);
        std::vector<Manager::Link> kept;
        // The walk goes backwards, so erasing an entry does not shift those still to be visited.
        // The test comes before the decrement, which lets the unsigned index stop at 0 without
        // wrapping.
        for (size_t i = links.size(); i-- > 0;) {
            // A copy, since the entry is erased before the link is looked at again.
            const Manager::Link link = links[i];
            const bool touches = std::find(ids.begin(), ids.end(), link.start) != ids.end() ||
                                 std::find(ids.begin(), ids.end(), link.end) != ids.end();
            if (!touches)
                continue;
            manager.DeleteLink(boardId, i);
            links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
            // Inserting at the front undoes the backward walk: if links 1 and 3 touch the node, 3
            // is stored first and 1 is put before it, so they are remade in their old order.
            if (link.start != removed && link.end != removed)
                kept.insert(kept.begin(), link);
        }
        return kept;
    };
    for (const auto& [boardId, board] : manager.Boards()) {
        std::vector<Manager::Link> remake;
        for (const auto& trigger : board->nodes.Of<TriggerNode>()) {
            // A trigger with fewer inputs than the index has no matching pin and is left as it is.
            if (trigger->name != method || index >= trigger->inputs.size())
                continue;
            const auto kept = takeDown(boardId, *trigger, trigger->inputs[index].id);
            ids.FreePinId(trigger->inputs[index].id);
            EraseAt(trigger->inputs, index);
            remake.insert(remake.end(), kept.begin(), kept.end());
        }
        // In a method node the method's inputs are the outputs, as their values flow from there
        // into the graph. The same index is therefore taken from outputs here.
        for (const auto& node : board->nodes.Of<MethodNode>()) {
            if (node->name != method || index >= node->outputs.size())
                continue;
            const auto kept = takeDown(boardId, *node, node->outputs[index].id);
            ids.FreePinId(node->outputs[index].id);
            EraseAt(node->outputs, index);
            remake.insert(remake.end(), kept.begin(), kept.end());
        }
        // The links are made again only after all nodes of this board have been rebuilt, so both
        // ends are found at their final addresses.
        for (const Manager::Link& link : remake)
            manager.CreateLink(boardId, link.start, link.end);
    }
}

void BlackboardEditor::DrawMethodViewer() {
    Manager::BlackboardManager& manager = *Boards();
    if (!BeginPanel(Windows::MethodViewer.title, &methodViewerOpen, ImVec2(1000.0f, 300.0f), ImVec2(270.0f, 410.0f)))
        return;
    ImGui::Text("Create New Method");
    ImGui::InputText("Method Name", &methodName);
    ItemRegistry::Record("Method Name");
    // The button comes first in the condition, so it is drawn while the name is empty too; a click
    // then does nothing.
    if (ImGui::Button("Create") && !methodName.empty()) {
        manager.CreateMethod(methodName);
        methodName.clear();
    }
    ItemRegistry::Record("Create");
    const bool open = ImGui::CollapsingHeader("Methods");
    ItemRegistry::Record("Methods");
    if (open) {
        for (const auto& [name, prototype] : manager.MethodPrototypes()) {
            if (ImGui::Selectable(name.c_str()))
                currentMethod = name;
            ItemRegistry::Record(name);
            DragSource("MethodData", prototype.get());
            ImGui::Separator();
        }
        ImGui::Separator();
        // The method is looked up by name after the list, so one clicked in this frame shows its
        // inputs at once. A name that no longer exists hides the lower part of the panel.
        const auto current = manager.MethodPrototypes().find(currentMethod);
        if (current != manager.MethodPrototypes().end()) {
            ImGui::Text("Current Method: %s", current->first.c_str());
            ImGui::InputText("Input Name", inputName, sizeof(inputName));
            ItemRegistry::Record("Input Name");
            if (ImGui::BeginCombo("Add Input Type", "")) {
                for (const char* type : MethodInputTypes()) {
                    if (ImGui::Selectable(type)) {
                        AddMethodInput(currentMethod, type, inputName);
                        // The whole buffer is zeroed, so the next input starts without a name.
                        std::fill(std::begin(inputName), std::end(inputName), '\0');
                    }
                    ItemRegistry::Record(type);
                }
                ImGui::EndCombo();
            }
            ItemRegistry::Record("Add Input Type");
            ImGui::Separator();
            const bool inputsOpen = ImGui::CollapsingHeader("Method Inputs");
            ItemRegistry::Record("Method Inputs");
            if (inputsOpen) {
                const auto& inputs = current->second->inputs;
                for (size_t i = 0; i < inputs.size(); ++i) {
                    // The index keeps the rows apart: all the buttons are labelled "X", and inputs
                    // may share a name.
                    ImGui::PushID(static_cast<int>(i));
                    // Room for the "X" on the same line.
                    const float width = ImGui::GetContentRegionAvail().x - ImGui::GetFrameHeight() * 1.5f;
                    // The width is held to at least 1 because ImGui reads 0 as all the remaining
                    // width, and the row would then cover the button.
                    ImGui::Selectable(inputs[i].name.c_str(), false, 0, ImVec2(std::max(width, 1.0f), 0.0f));
                    ItemRegistry::Record(inputs[i].name);
                    ImGui::SameLine();
                    const bool remove = ImGui::Button("X");
                    ItemRegistry::Record("X " + inputs[i].name);
                    ImGui::PopID();
                    if (remove) {
                        RemoveMethodInput(currentMethod, i);
                        // The inputs have been rebuilt by the removal, so the walk stops here and
                        // the next frame draws the new list.
                        break;
                    }
                }
            }
        }
    }
    ImGui::End();
}

// [SECTION] layout files

void BlackboardEditor::ReloadLayout() {
    Manager::BlackboardManager* manager = Boards();
    const std::shared_ptr<Blackboard> board = manager ? manager->GetBoard(currentBoardId) : nullptr;
    // State is loaded into a new context, so nothing of the former board's canvas is left in it.
    // The new context replaces the freed one at once, because Update and the layout hook both use
    // canvas_. This must not run between BeginCanvas and EndCanvas, which have to see the same
    // context. Without a board or a layout path the canvas stays empty.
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
    std::string text;
    // The read only proves that the file can be opened; its text is dropped and ReloadLayout reads
    // the file itself. Checking first means that a missing layout leaves the present canvas as it
    // is instead of replacing it by an empty one.
    if (path.empty() || !Nodes::ReadStateFile(path, text)) {
        Notify("Board layout file missing");
        return;
    }
    ReloadLayout();
}

}  // namespace BK::Editor
