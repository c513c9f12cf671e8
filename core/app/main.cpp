// BraskEngine: runs the editor or the game from the configuration in the working directory.
#include <cstdio>

#include "core/engine/EngineModules.h"
#include "core/engine/GameWindow.h"
#include "scripting/ScriptingModule.h"

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // engine and script output keep their order
    BK::Engine::RegisterEngineModule(BK::Scripting::ScriptingModule());
    return BK::Engine::GameWindow::Instance()->Run();
}
