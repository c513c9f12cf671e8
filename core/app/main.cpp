// BraskEngine: runs the editor or the game from the configuration in the working directory.
#include <cstdio>

#include "core/engine/GameWindow.h"
#include "visual_scripting/VisualScriptingModule.h"

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // engine and script output keep their order
    BK::VisualScripting::RegisterVisualScriptingModule();
    return BK::Engine::GameWindow::Instance()->Run();
}
