// BraskEngine: runs the editor or the game from the configuration in the working directory.
#include <cstdio>

#include "editor/EditorModule.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "scripting/ScriptingModule.h"
#include "visual_scripting/VisualScriptingModule.h"

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // engine and script output keep their order
    // In the system table's order: the board system, then the script systems.
    BK::VisualScripting::RegisterVisualScriptingModule();
    BK::Engine::RegisterEngineModule(BK::Scripting::ScriptingModule());
    BK::Editor::RegisterEditorModule();
    return BK::Engine::GameWindow::Instance()->Run();
}
