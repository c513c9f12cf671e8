// How the editor joins the engine: an EngineModule whose start installs the editor factory (the
// engine context creates the editor from it in editor mode, after every system's Init) and whose
// stop removes it. Depends on engine/EngineModules.h.
#pragma once

namespace BK::Editor {

void RegisterEditorModule();

}  // namespace BK::Editor
