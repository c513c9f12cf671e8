// The windows the dock layout places, each named here once: the window classes take their
// GetName and Dear ImGui titles from these entries, and the dock layout's unit table and default
// arrangement and the editor refer to them rather than spelling the names again. Depends on the
// standard library only.
#pragma once

#include <array>

namespace BK::Editor {

// A window the layout places. Most are the one window of an editor window; the hierarchy's two
// windows share one place and move as one; each panel of the graph editor is one of its own.
struct DockUnit {
    const char* name;       // its key in imgui.ini; an editor window's main window has its GetName
    const char* owner;      // GetName of the editor window that draws it: open while that one is
    const char* title;      // its Dear ImGui window, whose title bar drags it; also its tab's label
    const char* companion;  // a second window in its place (null for none), which drags it too
};

namespace Windows {

// An editor window's main window: owned by itself, titled by its name unless given a title.
constexpr DockUnit Main(const char* name, const char* title = nullptr, const char* companion = nullptr) {
    return {name, name, title ? title : name, companion};
}
// A panel drawn by an editor window, keyed by its title.
constexpr DockUnit Panel(const DockUnit& owner, const char* title) {
    return {title, owner.name, title, nullptr};
}

inline constexpr DockUnit Profiler = Main("Profiler");
inline constexpr DockUnit SceneEditor = Main("SceneEditor");
inline constexpr DockUnit StyleEditor = Main("StyleEditor");
inline constexpr DockUnit AssetsWindow = Main("AssetsWindow", "File Browser");
inline constexpr DockUnit BlackboardEditor = Main("BlackboardEditor");
inline constexpr DockUnit EditorSceneManager = Main("EditorSceneManager");
inline constexpr DockUnit Logger = Main("Logger");
inline constexpr DockUnit GameWindow = Main("GameWindow", "Editor Game Window");
inline constexpr DockUnit GraphicsSettingsWindow = Main("GraphicsSettingsWindow", "Graphics Settings");
inline constexpr DockUnit GlobalVarWindow = Main("GlobalVarWindow");
inline constexpr DockUnit Hierarchy = Main("Hierarchy", nullptr, "UIHierarchy");
inline constexpr DockUnit EditorTestUnit = Main("EditorTestUnit");
inline constexpr DockUnit Inspector = Main("Inspector");
inline constexpr DockUnit BlackboardData = Panel(BlackboardEditor, "Blackboard Data");
inline constexpr DockUnit DataInspector = Panel(BlackboardEditor, "Data Inspector");
inline constexpr DockUnit FunctionSearch = Panel(BlackboardEditor, "Function Search");
inline constexpr DockUnit NodeList = Panel(BlackboardEditor, "Node List");
inline constexpr DockUnit MethodViewer = Panel(BlackboardEditor, "Method Viewer");

// The layout's unit table, in this order.
inline constexpr std::array All = {
    Profiler,           SceneEditor,    StyleEditor, AssetsWindow,           BlackboardEditor,
    EditorSceneManager, Logger,         GameWindow,  GraphicsSettingsWindow, GlobalVarWindow,
    Hierarchy,          EditorTestUnit, Inspector,   BlackboardData,         DataInspector,
    FunctionSearch,     NodeList,       MethodViewer};

}  // namespace Windows

}  // namespace BK::Editor
