// The editor engine module.
#include "editor/EditorModule.h"

#include <memory>

#include "core/EditorHooks.h"
#include "editor/core/Editor.h"
#include "editor/core/GuiBackend.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"

namespace BK::Editor {

// Registers an engine module whose start hook installs an editor factory and whose stop hook
// removes it. The editor and its window backend are built only when the factory is called.
void RegisterEditorModule() {
    Engine::EngineModule module;
    module.name = "editor";
    module.start = [](Engine::GameWindow& engine) {
        // Holds the engine by reference, so the engine must outlive the installed factory.
        SetEditorFactory([&engine]() -> std::shared_ptr<EditorBase> {
            Platform::Window& window = engine.GetPlatformWindow();
            return std::make_shared<Editor>(MakeWindowBackend(window.NativeWindow(), window.NativeContext()));
        });
    };
    module.stop = [](Engine::GameWindow&) { SetEditorFactory(nullptr); };
    Engine::RegisterEngineModule(std::move(module));
}

}  // namespace BK::Editor
