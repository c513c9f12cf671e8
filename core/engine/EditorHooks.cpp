// Storage of the editor factory and the property-widget frame values.
#include "core/engine/EditorHooks.h"

namespace BK::Editor {

namespace {
EditorFactory& FactoryStorage() {
    static EditorFactory factory;
    return factory;
}
}  // namespace

void SetEditorFactory(EditorFactory factory) { FactoryStorage() = std::move(factory); }
const EditorFactory& GetEditorFactory() { return FactoryStorage(); }

WidgetFrameValues& WidgetFrame() {
    static WidgetFrameValues values;
    return values;
}

}  // namespace BK::Editor
