// What the engine context needs of the editor, which sits above it: its life-cycle calls and the
// per-frame values of the property widgets. The editor library installs its factory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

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
};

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
