// The editor object: set-up and shutdown, one frame, dock space and main menu, scene-state
// listeners and shortcuts.
#include "editor/core/Editor.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstring>

#include "core/EventBus.h"
#include "ecs/World.h"
#include "editor/core/ColourFile.h"
#include "editor/core/Gizmo.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/AssetsWindow.h"
#include "editor/windows/BlackboardEditor.h"
#include "editor/windows/EditorGameWindow.h"
#include "editor/windows/EditorSceneManager.h"
#include "editor/windows/EditorTestUnit.h"
#include "editor/windows/GlobalVarWindow.h"
#include "editor/windows/GraphicsSettingsWindow.h"
#include "editor/windows/Hierarchy.h"
#include "editor/windows/Inspector.h"
#include "editor/windows/Logger.h"
#include "editor/windows/PopUpWindow.h"
#include "editor/windows/Profiler.h"
#include "editor/windows/SceneEditor.h"
#include "editor/windows/StyleEditor.h"
#include "engine/GameWindow.h"
#include "events/EditorEvents.h"
#include "events/KeyEvents.h"
#include "events/SceneEvents.h"
#include "managers/SceneManager.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFile.h"
#include "platform/Log.h"

namespace BK::Editor {

namespace {
// Asked for anew at each use and not kept; the shortcuts below test the result for null before
// they use it.
Manager::SceneManager* Scenes() {
    return Engine::GameWindow::Instance()->GetSceneManager();
}

constexpr const char* IniFileName = "imgui.ini";
// 16 << 20 is 16,777,216 bytes (16 MiB) and the line limit below is 64 << 10, or 65,536 bytes.
// LoadIniFile hands both to the reader.
constexpr uint64_t MaxIniFileBytes = uint64_t{16} << 20;
constexpr std::size_t MaxIniLineBytes = std::size_t{64} << 10;

// Dear ImGui's themes (and a colour file or the style editor) may give window and popup
// backgrounds some transparency, through which the text beneath shows. The editor's windows and
// popups are opaque; only a playing scene fades them, through the style's Alpha.
void MakeBackgroundsOpaque(ImGuiStyle& style) {
    style.Colors[ImGuiCol_WindowBg].w = 1.0f;
    style.Colors[ImGuiCol_PopupBg].w = 1.0f;
}
}  // namespace

// [SECTION] Set-up and shutdown

Editor::Editor(std::unique_ptr<GuiBackend> backend) : backend_(std::move(backend)) {}

// Shutdown may have run already; started_ tells, so the context is not destroyed twice.
Editor::~Editor() {
    if (started_)
        Shutdown();
    EventBus::Unsubscribe(this);
}

// Null when there is no current editor or when it is of another type: dynamic_cast gives null in
// both cases.
Editor* Editor::Current() {
    return dynamic_cast<Editor*>(CurrentEditor().get());
}

// Keeps windowOpenFlags and windows the same length with matching indexes, which the Windows menu,
// OnScenePause and OnSceneStop rely on. The flag is read first, as the move leaves the pointer
// empty.
void Editor::AddWindow(std::unique_ptr<ImGuiWindows> window) {
    windowOpenFlags.push_back(window->open);
    windows.push_back(std::move(window));
}

// The order matters: the context comes before every other ImGui call, the dock's settings handler
// before the settings are read, and the pop-up queue and world before the windows that receive
// them. The colour file comes last, over the dark theme set here.
void Editor::Init(std::shared_ptr<BKCS::World> worldPointer) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // Without this, a drag that starts on an empty spot inside a window would move the whole
    // window.
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    ImGui::StyleColorsDark();
    // Settings sections without a handler are left out on reading, so installing this after
    // LoadIniFile would lose the saved dock layout.
    dock.InstallSettingsHandler();
    // With no file name Dear ImGui neither reads nor writes the file itself; it only raises
    // WantSaveIniSettings, which Update answers with SaveIniFile.
    io.IniFilename = nullptr;
    LoadIniFile();
    backend_->Init();
    // From here on the context may be used: Update, Shutdown, KeysCaptured and the scene-state
    // listeners test this flag before they touch Dear ImGui.
    started_ = true;

    popUps = std::make_unique<PopUpQueue>();
    // The parameter is empty after this move, so the windows below are given the member.
    world = std::move(worldPointer);

    // The window table's order: the Windows menu and the bits of windowOpenFlags follow it.
    AddWindow(std::make_unique<Profiler>(true, world));
    AddWindow(std::make_unique<SceneEditor>(true, *this));
    AddWindow(std::make_unique<StyleEditor>(false, dock));
    AddWindow(std::make_unique<AssetsWindow>("Resources"));
    AddWindow(std::make_unique<BlackboardEditor>(false, &dock));
    AddWindow(std::make_unique<EditorSceneManager>(true, *this));
    AddWindow(std::make_unique<PopUpWindow>(true, *popUps));
    AddWindow(std::make_unique<Logger>(true));
    AddWindow(std::make_unique<GameWindow>(true, *this));
    AddWindow(std::make_unique<GraphicsSettingsWindow>(true));
    AddWindow(std::make_unique<GlobalVarWindow>(false, *this));
    AddWindow(std::make_unique<Hierarchy>(true, *this));
    AddWindow(std::make_unique<EditorTestUnit>(false));
    AddWindow(std::make_unique<Inspector>(true, *this, world));

    // Each listener is registered under this object, so a single Unsubscribe(this) removes them
    // all. The lambdas hold a bare this and must not outlive the editor. A listener that returns
    // true ends the delivery of that event; false lets later ones have it.
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) { return OnScenePlay(); });
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) { return OnScenePause(); });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnSceneStop(); });
    EventBus::Subscribe<NewSceneEvent>(this, [this](const NewSceneEvent*) { return OnNewScene(); });
    EventBus::Subscribe<KeyEvent>(this, [this](const KeyEvent*) { return OnRawKey(); });
    EventBus::Subscribe<FTriggered>(this, [this](const FTriggered*) { return OnFocusKey(); });
    EventBus::Subscribe<CtrlDTriggered>(this, [this](const CtrlDTriggered*) { return OnDuplicateKey(); });
    EventBus::Subscribe<CtrlZTriggered>(this, [this](const CtrlZTriggered*) { return OnUndoKey(); });
    EventBus::Subscribe<CtrlYTriggered>(this, [this](const CtrlYTriggered*) { return OnRedoKey(); });
    EventBus::Subscribe<_DELETETriggered>(this, [this](const _DELETETriggered*) { return OnDeleteKey(); });
    EventBus::Subscribe<CtrlBReleased>(this, [this](const CtrlBReleased*) { return OnToggleBlackboardEditorKey(); });
    EventBus::Subscribe<F5Triggered>(this, [this](const F5Triggered*) { return OnPlayKey(); });
    EventBus::Subscribe<F6Triggered>(this, [this](const F6Triggered*) { return OnPauseKey(); });
    EventBus::Subscribe<F7Triggered>(this, [this](const F7Triggered*) { return OnStopKey(); });
    EventBus::Subscribe<F11Triggered>(this, [this](const F11Triggered*) { return OnStepKey(); });
    EventBus::Subscribe<F10Triggered>(this, [this](const F10Triggered*) { return OnRecompileKey(); });
    EventBus::Subscribe<CtrlSTriggered>(this, [this](const CtrlSTriggered*) { return OnSaveKey(); });

    ApplyColourFile();
}

// The file numbers its colours differently from Dear ImGui. An entry with an ImGui index is pushed
// on the style stack and stays there across frames until Shutdown pops it; the two docking colours
// go to the dock layout; an entry that is neither is passed over. An empty list changes nothing.
void Editor::ApplyColourFile() {
    const std::vector<ImVec4> colours = ReadColourFile(ColourFileName);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const int fileIndex = static_cast<int>(i);
        const int index = ImGuiColourIndex(fileIndex);
        if (index >= 0) {
            ImGui::PushStyleColor(index, colours[i]);
            // Must equal the number of pushes, since Shutdown pops exactly this many.
            ++pushedColours_;
        } else if (fileIndex == DockingPreviewColour) {
            dock.dockingPreview = colours[i];
        } else if (fileIndex == DockingEmptyBgColour) {
            dock.dockingEmptyBg = colours[i];
        }
    }
}

// There are three outcomes: the text is read and applied, even if some entries were left out;
// reading fails with a message, and the file is protected from later saves; or reading fails with
// an empty message, which is not logged and leaves saving enabled.
void Editor::LoadIniFile() {
    std::string text, failure;
    if (Platform::ReadTextFile(IniFileName, MaxIniFileBytes, text, failure, MaxIniLineBytes)) {
        if (!LoadSettings(text))
            Platform::Log(Platform::LogLevel::Warning,
                          "%s holds the settings of more than %zu windows and tables; the others are left out.\n",
                          IniFileName, MaxSettingsEntries);
    } else if (!failure.empty()) {
        Platform::Log(Platform::LogLevel::Error,
                      "%s cannot be read: %s; the default layout is used and the file is left as it is.\n", IniFileName,
                      failure.c_str());
        // Makes each later SaveIniFile return early, so the defaults of this run do not replace a
        // file that could not be read.
        keepIniFile_ = true;
    }
}

// Dear ImGui leaves it to the application to clear the request. It is cleared before the early
// return too, otherwise Update would call this every frame. After a failed write the next try
// comes with the next settings change or at Shutdown.
void Editor::SaveIniFile() {
    ImGui::GetIO().WantSaveIniSettings = false;
    if (keepIniFile_)
        return;
    std::size_t size = 0;
    // The text belongs to the context and lasts only until the next such call or the context's
    // end, so it is written at once.
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    if (const Platform::ReplaceResult written = Platform::ReplaceFile(IniFileName, {text, size}); !written)
        Platform::Log(Platform::LogLevel::Error, "%s not written: %s\n", IniFileName, std::strerror(written.error));
}

// Saving and popping colours need the context, and the backend is shut down while it still exists;
// DestroyContext therefore follows them. A second call does nothing.
void Editor::Shutdown() {
    if (!started_)
        return;
    // Cleared first, so that a listener called during the steps below leaves the style alone.
    started_ = false;
    // As Dear ImGui saves at its end, once its settings were loaded.
    if (ImGui::GetCurrentContext()->SettingsLoaded)
        SaveIniFile();
    ImGui::PopStyleColor(pushedColours_);
    pushedColours_ = 0;
    backend_->Shutdown();
    ImGui::DestroyContext();
    EventBus::Unsubscribe(this);
}

// [SECTION] One frame

void Editor::Update() {
    // Without a context there is nothing to draw, before Init as well as after Shutdown.
    if (!started_)
        return;
    // The backend goes first: ImGui::NewFrame works with the display size, time and input it
    // supplies.
    backend_->NewFrame();
    ImGui::NewFrame();
    // Dear ImGui asks for a save a few seconds after its settings changed.
    if (ImGui::GetIO().WantSaveIniSettings)
        SaveIniFile();
    ItemRegistry::Clear();
    Gizmo::BeginFrame();
    // Repeated every frame because the theme menu or the style editor can bring transparency back
    // at any time; the dark theme, for one, has a window background alpha of 0.94.
    MakeBackgroundsOpaque(ImGui::GetStyle());
    // Comes before the window loop: Arrange works out the rectangles and shown tabs that AnyShown
    // and PlaceNextWindow then answer from.
    DrawDockSpace();
    DrawMainMenu();
    if (displayEditor) {
        itemActivated = false;
        for (auto& window : windows) {
            if (!window->open)
                continue;
            // A window behind another's tab is not drawn; it stays open.
            const std::string name = window->GetName();
            if (!dock.AnyShown(name)) {
                // Its Update is not called while it is behind another tab, so it is told here that
                // it is out of sight.
                if (auto* view = dynamic_cast<GameWindow*>(window.get()))
                    view->Hide();
                continue;
            }
            // Sets position and size for the next window begun, so nothing may begin a window
            // between this and Update. For a floating window it returns false and sets nothing;
            // the window keeps its own place.
            dock.PlaceNextWindow(name);
            window->Update(world);
        }
        dock.AfterWindows();
        if (displayDemo)
            ImGui::ShowDemoWindow(&displayDemo);
    }
    // Outside the displayEditor branch, since each NewFrame needs its Render even when only the
    // menu bar is drawn.
    ImGui::Render();
    backend_->RenderDrawData(ImGui::GetDrawData());
}

// [SECTION] Dock space and main menu

void Editor::DrawDockSpace() {
    // The host window covers the whole viewport without rounding, border or padding, and its
    // background is transparent so that what is rendered behind it stays visible.
    // NoBringToFrontOnFocus keeps it beneath the editor windows when it is clicked.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    constexpr ImGuiWindowFlags hostFlags = ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoTitleBar |
                                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                           ImGuiWindowFlags_NoNavFocus;
    ImGui::Begin("DockSpace", nullptr, hostFlags);
    // Begin has already taken these three values; popping them here keeps them from anything drawn
    // inside the host window.
    ImGui::PopStyleVar(3);
    // Stays empty while the editor display is off or a playing scene has closed the windows;
    // Arrange still runs then and treats all regions as having no open window.
    std::vector<std::string> open;
    if (displayEditor) {
        for (const auto& window : windows) {
            if (window->open)
                open.push_back(window->GetName());
        }
    }
    // The regions start below the main menu bar: the work area of the viewport.
    dock.Arrange(viewport->WorkPos, viewport->WorkSize, open);
    ImGui::End();
}

void Editor::DrawMainMenu() {
    if (!ImGui::BeginMainMenuBar())
        return;
    if (ImGui::BeginMenu("File")) {
        // The key names are part of the labels; the items have no action.
        ImGui::MenuItem("New Scene\t\t\t   Ctrl+Shift+N");
        ImGui::MenuItem("Save Scene\t\t\t  Ctrl+Shift+S");
        ImGui::MenuItem("Load Scene\t\t\t  Ctrl+Shift+L");
        ImGui::Separator();
        ImGui::MenuItem("Open File\t\t\t   Ctrl+O");
        ImGui::EndMenu();
    }
    // Recorded after the if, so that the menu's entry is registered while it is closed as well.
    // The other menus do the same.
    ItemRegistry::Record("File");
    if (ImGui::BeginMenu("Windows")) {
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const std::string name = windows[i]->GetName();
            ImGui::Checkbox(name.c_str(), &windows[i]->open);
            ItemRegistry::Record(name);
            // OnScenePause and OnSceneStop reopen windows from these flags, so the choice made in
            // the menu is stored in them too.
            windowOpenFlags[i] = windows[i]->open;
        }
        ImGui::EndMenu();
    }
    ItemRegistry::Record("Windows");
    if (ImGui::BeginMenu("Options")) {
        if (ImGui::BeginMenu("Settings")) {
            if (ImGui::BeginMenu("Preferences")) {
                ImGui::Checkbox("Display Editor", &displayEditor);
                ItemRegistry::Record("Display Editor");
                ImGui::Checkbox("Display Demo", &displayDemo);
                ItemRegistry::Record("Display Demo");
                if (ImGui::BeginMenu("Editor Theme")) {
                    // A theme overwrites the style's current colours, including those pushed from
                    // the colour file.
                    if (ImGui::MenuItem("Classic Theme"))
                        ImGui::StyleColorsClassic();
                    ItemRegistry::Record("Classic Theme");
                    if (ImGui::MenuItem("Light Theme"))
                        ImGui::StyleColorsLight();
                    ItemRegistry::Record("Light Theme");
                    if (ImGui::MenuItem("Dark Theme"))
                        ImGui::StyleColorsDark();
                    ItemRegistry::Record("Dark Theme");
                    ImGui::EndMenu();
                }
                ItemRegistry::Record("Editor Theme");
                ImGui::EndMenu();
            }
            ItemRegistry::Record("Preferences");
            ImGui::EndMenu();
        }
        ItemRegistry::Record("Settings");
        ImGui::EndMenu();
    }
    ItemRegistry::Record("Options");
    ImGui::EndMainMenuBar();
}

// Returns the first window of that name, or null. The editor keeps ownership, so the pointer is
// good only as long as the window list holds it.
ImGuiWindows* Editor::FindWindow(const std::string& name) const {
    for (const auto& window : windows) {
        if (window->GetName() == name)
            return window.get();
    }
    return nullptr;
}

// Before Init there is no queue and the message is dropped. The call inside is qualified because
// this member hides the free function of the same name.
void Editor::PushPopUpNotification(std::string message) {
    if (popUps)
        BK::Editor::PushPopUpNotification(*popUps, std::move(message));
}

void Editor::PushPopUpConfirmation(std::string message, std::function<void()> action) {
    if (popUps)
        popUps->push_back(std::make_shared<PopUpConfirmation<void>>(std::move(message), std::move(action)));
}

// [SECTION] Scene-state listeners

bool Editor::OnScenePlay() {
    keyCapture = false;
    playing = true;
    if (started_)
        ImGui::GetStyle().Alpha = 0.1f;
    // Only the windows are closed; windowOpenFlags keeps its values, and pausing or stopping
    // restores each window from them.
    for (auto& window : windows)
        window->SetOpen(false);
    return false;
}

// Clears playing but leaves paused to OnPauseKey, which sets it once the event is published.
bool Editor::OnScenePause() {
    playing = false;
    if (started_)
        ImGui::GetStyle().Alpha = 1.0f;
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[i]->SetOpen(windowOpenFlags[i]);
    return false;
}

bool Editor::OnSceneStop() {
    playing = false;
    paused = false;
    if (started_)
        ImGui::GetStyle().Alpha = 1.0f;
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[i]->SetOpen(windowOpenFlags[i]);
    return false;
}

bool Editor::OnNewScene() {
    keyCapture = false;
    // The id belonged to the scene before and must not select something in the new one.
    selectedEntity = NoEntity;
    playing = false;
    return false;
}

// Raw key records stop here while a text field holds the keyboard (the input system's own
// listener, subscribed earlier, ends every delivery first).
bool Editor::OnRawKey() {
    return KeysCaptured();
}

// [SECTION] Shortcuts

// Any active text field counts, also one not drawn by the property widgets (search fields,
// names): io.WantTextInput lags some frames behind, the active text state does not.
bool Editor::KeysCaptured() const {
    if (keyCapture)
        return true;
    // The context read below exists only between Init and Shutdown.
    if (!started_)
        return false;
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    // The text state keeps the id of the last edited field after it is left, so it counts only
    // while that field is also the active item. The test for 0 rules out a match when nothing is
    // active and no field was ever edited.
    return context.ActiveId != 0 && context.InputTextState.ID == context.ActiveId;
}

// While text is typed this returns true, which keeps the key from later listeners as well; the
// duplicate and delete shortcuts do the same.
bool Editor::OnFocusKey() {
    if (KeysCaptured())
        return true;
    if (selectedEntity != NoEntity) {
        FocusOnEntity focus;
        focus.entity = selectedEntity;
        EventBus::Publish(focus);
    }
    return false;
}

bool Editor::OnDuplicateKey() {
    if (KeysCaptured())
        return true;
    // A selection can outlive its entity, so it is checked before it is copied.
    if (selectedEntity != NoEntity && world && world->IsAlive(selectedEntity)) {
        const Entity copy = world->DuplicateEntity(selectedEntity);
        if (copy != NoEntity) {
            if (world->Entities().HasChildren(selectedEntity))
                world->DuplicateChildren(selectedEntity, copy);
            // Moved only after the children are copied, as the calls above still need the source
            // entity. If no copy was made the old selection stays.
            selectedEntity = copy;
            WidgetFrame().committedEdit = true;  // an undo step at the frame's end, as for widget edits
        }
    }
    return false;
}

bool Editor::OnDeleteKey() {
    if (KeysCaptured())
        return true;
    if (selectedEntity != NoEntity && world) {
        // The frame destroys the queued entities before its end, where the undo step is taken.
        if (world->IsAlive(selectedEntity))
            WidgetFrame().committedEdit = true;
        world->QueueDestroy(selectedEntity);
        // The entity is only queued and may still be alive, so the selection is dropped at once; a
        // second key press then finds nothing to delete.
        selectedEntity = NoEntity;
    }
    return false;
}

// Undo and redo load snapshots of the authored scene: while a scene plays they do nothing.
bool Editor::OnUndoKey() {
    if (!playing && !paused) {
        if (auto* scenes = Scenes())
            scenes->Undo();
    }
    // The key ends here in every case, also when the scene is playing or there is no scene
    // manager.
    return true;
}

bool Editor::OnRedoKey() {
    if (!playing && !paused) {
        if (auto* scenes = Scenes())
            scenes->Redo();
    }
    return true;
}

bool Editor::OnToggleBlackboardEditorKey() {
    for (auto& window : windows) {
        if (window->GetName() == Windows::BlackboardEditor.name)
            window->open = !window->open;
    }
    return false;
}

// While playing the key does nothing. When paused it resumes without Play, because the world then
// holds simulated state and a new play copy would replace the authored one. Otherwise it starts
// the scene.
bool Editor::OnPlayKey() {
    if (playing)
        return false;
    if (paused) {
        paused = false;
        SceneUnpauseEvent unpause;
        EventBus::Publish(unpause);
        playing = true;
    } else {
        Play();
    }
    return false;
}

// If the copy cannot be written, no event is published and the editor stays in its editing state.
// Without a scene manager the scene plays with no copy.
void Editor::Play() {
    // Every system reacts to ScenePlayEvent: the copy that stopping returns to is written first.
    if (auto* scenes = Scenes(); scenes && !scenes->SavePlayCopy())
        return;
    ScenePlayEvent play;
    EventBus::Publish(play);
    playing = true;
}

// Toggles between the two states. From playing, OnScenePause clears playing during the publish and
// paused is set afterwards, so (playing, paused) goes from (true, false) to (false, true); the
// second branch reverses that.
bool Editor::OnPauseKey() {
    if (playing) {
        ScenePauseEvent pause;
        EventBus::Publish(pause);
        paused = true;
    } else if (paused) {
        paused = false;
        SceneUnpauseEvent unpause;
        EventBus::Publish(unpause);
        playing = true;
    }
    return false;
}

bool Editor::OnStopKey() {
    if (playing)
        StopScene();
    return false;
}

// Listeners of the stop event may replace the scene and so clear the selection, as OnNewScene
// does. It is therefore remembered first and put back only if that entity is alive afterwards.
void Editor::StopScene() {
    const Entity selected = selectedEntity;
    SceneStopEvent stop;
    EventBus::Publish(stop);
    if (selected != NoEntity && world && world->IsAlive(selected))
        selectedEntity = selected;
}

bool Editor::OnStepKey() {
    if (paused) {
        SceneStepInEvent step;
        EventBus::Publish(step);
    }
    return false;
}

bool Editor::OnRecompileKey() {
    ForceRecompile recompile;
    EventBus::Publish(recompile);
    return false;
}

// While a scene plays the world holds simulated state: saving it would overwrite the authored scene.
bool Editor::OnSaveKey() {
    if (playing || paused) {
        PushPopUpNotification("The scene is playing: stop it to save.");
        return false;
    }
    if (auto* scenes = Scenes()) {
        // The name buffer may be padded with zero characters: "Level" followed by zeros gives
        // "Level". Without a zero, find returns npos and the whole buffer is taken.
        const std::string name = scenes->nameBuffer.substr(0, scenes->nameBuffer.find('\0'));
        // Checked before currentName is assigned, so a refused path leaves the current scene name
        // as it was.
        if (!EditorSceneManager::IsResourcePath(scenes->ResolvePath(name))) {
            PushPopUpNotification("Not a path inside the Resources folder:\n" + scenes->ResolvePath(name));
            return false;
        }
        scenes->currentName = name;
        scenes->SaveWithConfirm();
    }
    return false;
}

}  // namespace BK::Editor
