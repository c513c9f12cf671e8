// How the script host joins the engine: the module registered from the executable registers the
// two script systems, installs the host and the script component's hooks, and gives the scene
// manager its seam for ending scripts before a scene replaces the world; stop clears them again.
// Depends on engine/EngineModules.h and scripting/MonoSystem.h.
#pragma once

#include "engine/EngineModules.h"

namespace BK::System {
class MonoSystem;
}

namespace BK::Scripting {

// Installs the host as the current one and fills the script component's hooks from it.
void InstallScriptHost(System::MonoSystem& host);
// Clears the hooks and the installed host.
void ClearScriptHost();

Engine::EngineModule ScriptingModule();

}  // namespace BK::Scripting
