// Storage of the editor factory and the property-widget frame values.
#include "core/EditorHooks.h"

#include "platform/Log.h"

namespace BK::Editor {

namespace {
// A function-local static is built on first use, so a factory can be installed during another
// file's static initialisation without depending on initialisation order.
EditorFactory& FactoryStorage() {
    static EditorFactory factory;
    return factory;
}
}  // namespace

void SetEditorFactory(EditorFactory factory) {
    FactoryStorage() = std::move(factory);
}
const EditorFactory& GetEditorFactory() {
    return FactoryStorage();
}

// Returns the shared pointer itself by reference, so assigning through it installs or drops the
// editor. The functions below test it on every call and therefore follow such a change at once.
std::shared_ptr<EditorBase>& CurrentEditor() {
    static std::shared_ptr<EditorBase> editor;
    return editor;
}

void PushPopUpNotification(std::string message) {
    if (auto& editor = CurrentEditor())
        editor->PushPopUpNotification(std::move(message));
    else
        Platform::Log(Platform::LogLevel::Info, "%s\n", message.c_str());
}

// Without an editor, `action` is discarded uncalled, so work that must happen in either case
// cannot be left to it.
void PushPopUpConfirmation(std::string message, std::function<void()> action) {
    if (auto& editor = CurrentEditor())
        editor->PushPopUpConfirmation(std::move(message), std::move(action));
    else
        Platform::Log(Platform::LogLevel::Warning, "%s (no editor to confirm: declined)\n", message.c_str());
}

unsigned long long GetSelectedEntity() {
    auto& editor = CurrentEditor();
    // With no editor the result equals the "nothing selected" value, so callers need only one
    // check.
    return editor ? editor->GetSelectedEntity() : ~0ull;
}

void SetSelectedEntity(unsigned long long entity) {
    if (auto& editor = CurrentEditor())
        editor->SetSelectedEntity(entity);
}

WidgetFrameValues& WidgetFrame() {
    static WidgetFrameValues values;
    return values;
}

}  // namespace BK::Editor
