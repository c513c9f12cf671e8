// BraskEngine: runs the editor or the game from the configuration in the working directory.
#include <cstdio>

#include "core/engine/GameWindow.h"

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // engine and script output keep their order
    return BK::Engine::GameWindow::Instance()->Run();
}
