// What the engine context needs of the editor, which sits above it: its life-cycle calls and the
// per-frame values of the property widgets. The editor library installs its factory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace BKCS {
class World;
}

namespace BK::Editor {

class EditorBase {
public:
    virtual ~EditorBase() = default;
    virtual void Init(std::shared_ptr<BKCS::World> world) = 0;
    virtual void Update() = 0;
    virtual void Shutdown() = 0;

    // The popup queue (first in, first out) and the selection, used by the scene manager.
    virtual void PushPopUpNotification(std::string message) = 0;
    virtual void PushPopUpConfirmation(std::string message, std::function<void()> action) = 0;
    virtual unsigned long long GetSelectedEntity() const = 0;
    virtual void SetSelectedEntity(unsigned long long entity) = 0;
};

// The process-wide reference to the editor (empty in game mode), set at start-up.
std::shared_ptr<EditorBase>& CurrentEditor();

// Forward to the current editor. Without one a notification is printed, and a confirmation is
// printed and declined (nothing can ask the user).
void PushPopUpNotification(std::string message);
void PushPopUpConfirmation(std::string message, std::function<void()> action);
unsigned long long GetSelectedEntity();  // all bits set when nothing is selected
void SetSelectedEntity(unsigned long long entity);

using EditorFactory = std::function<std::shared_ptr<EditorBase>()>;
void SetEditorFactory(EditorFactory factory);
const EditorFactory& GetEditorFactory();

// Process-wide values of the property widgets, reset by the frame loop after the editor frame.
struct WidgetFrameValues {
    int32_t widgetId = 0;
    bool committedEdit = false;
    int32_t column = 0;
    bool textEntered = false;
};
WidgetFrameValues& WidgetFrame();

}  // namespace BK::Editor
