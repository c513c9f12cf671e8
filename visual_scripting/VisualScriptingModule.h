// How visual scripting joins the engine: an EngineModule whose start creates and installs the
// board manager (scene section "BB"), creates "DefaultBB", registers the node kinds, fills the
// board component's hooks and registers the BlackboardSystem; its stop undoes that in reverse.
#pragma once

namespace BK::VisualScripting {

void RegisterVisualScriptingModule();

// The board component's hooks over the installed board manager; cleared by ClearBoardHooks.
void InstallBoardHooks();
void ClearBoardHooks();

}  // namespace BK::VisualScripting
