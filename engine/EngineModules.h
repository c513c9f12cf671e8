// How the layers above the engine context (scripting, visual scripting, the editor) join it
// without the engine naming them: the executable registers one module per layer before Run, and
// the engine context calls each module's start at its point of the start-up and its stop, in
// reverse order, at shutdown. Depends on nothing but the standard library.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace BK::Engine {

class GameWindow;

struct EngineModule {
    std::string name;
    // Installs the module's hooks and registers its systems: called at the board and script
    // systems' place in the system table (after the lighting system, before the renderers) and
    // before any system's Init.
    std::function<void(GameWindow&)> start;
    // Clears what start installed: called before the world and the managers are released.
    std::function<void(GameWindow&)> stop;
};

// Adds a module; modules start in the order they were added.
void RegisterEngineModule(EngineModule module);
const std::vector<EngineModule>& EngineModules();
// Forgets every module (tests that start several engines).
void ClearEngineModules();

}  // namespace BK::Engine
