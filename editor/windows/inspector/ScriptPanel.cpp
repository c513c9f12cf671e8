// The script panel: the new-script field, the drop zone that attaches a dropped script file, and
// for each script of the entity its remove button, its enabled flag and the editors of its public
// fields, which work on the live C# object through Mono's embedding API. A field is read every
// frame and written back only in the frame in which its editor changed it, so a value the editor
// cannot show in full (a long string, a wide character, an empty or long array) stays as it is.
// Depends on Mono, the script host, the drop handlers and the property widgets.
#include <imgui.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "components/MonoComponent.h"
#include "core/EditorHooks.h"
#include "ecs/World.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/Inspector.h"
#include "editor/windows/InspectorPanel.h"
#include "platform/Log.h"
#include "scripting/MonoSystem.h"

namespace BK::Editor {

std::array<char, 512>& NewScriptNameBuffer() {
    static std::array<char, 512> buffer{};
    return buffer;
}

namespace {

// The numbers of the first eight are the ids pushed around an array's length field.
enum class Kind { Int32 = 1, Boolean, Char, Double, Single, UInt32, String, Int64, Vector3, Vector2, Vector4 };

struct FieldType {
    const char* name;  // mono_type_get_name
    Kind kind;
    int size;                      // bytes of a value or an array element (a reference for String)
    MonoClass* (*elementClass)();  // null: no arrays of it
};

constexpr FieldType FieldTypes[] = {
    {"System.Int32", Kind::Int32, 4, &mono_get_int32_class},
    {"System.Boolean", Kind::Boolean, 1, &mono_get_boolean_class},
    {"System.Char", Kind::Char, 2, &mono_get_char_class},
    {"System.Double", Kind::Double, 8, &mono_get_double_class},
    {"System.Single", Kind::Single, 4, &mono_get_single_class},
    {"System.UInt32", Kind::UInt32, 4, &mono_get_uint32_class},
    {"System.String", Kind::String, static_cast<int>(sizeof(MonoString*)), &mono_get_string_class},
    {"System.Int64", Kind::Int64, 8, &mono_get_int64_class},
    {"BK.Vector3", Kind::Vector3, 12, nullptr},
    {"BK.Vector2", Kind::Vector2, 8, nullptr},
    {"BK.Vector4", Kind::Vector4, 16, nullptr},
};

constexpr int MaxArrayLength = 20;
constexpr int TextSize = 256;

// The editable type of a field and whether the field is an array of it; null when it has none.
const FieldType* TypeOf(MonoClassField* field, bool& array) {
    char* runtimeName = mono_type_get_name(mono_field_get_type(field));
    std::string name = runtimeName ? runtimeName : "";
    mono_free(runtimeName);
    array = name.ends_with("[]");
    if (array)
        name.resize(name.size() - 2);
    for (const FieldType& type : FieldTypes) {
        if (name == type.name)
            return array && !type.elementClass ? nullptr : &type;
    }
    return nullptr;
}

// A value's editor over its bytes; true when the value changed (the bytes then hold it).
bool EditValue(Kind kind, const std::string& label, unsigned char* value) {
    switch (kind) {
        case Kind::Int32:
        case Kind::UInt32: {
            // An unsigned value shows its bits as a signed number.
            int32_t number = 0;
            std::memcpy(&number, value, 4);
            if (!EditorWidgets::InputInt(label, &number))
                return false;
            std::memcpy(value, &number, 4);
            return true;
        }
        case Kind::Int64: {
            // Only the low half is edited; the high half stays as read.
            uint64_t full = 0;
            std::memcpy(&full, value, 8);
            int32_t low = static_cast<int32_t>(static_cast<uint32_t>(full));
            if (!EditorWidgets::InputInt(label, &low))
                return false;
            full = (full & 0xFFFFFFFF00000000ull) | static_cast<uint32_t>(low);
            std::memcpy(value, &full, 8);
            return true;
        }
        case Kind::Boolean: {
            bool flag = value[0] != 0;
            if (!EditorWidgets::Checkbox(label, &flag, EditorWidgets::EndRow))
                return false;
            value[0] = flag ? 1 : 0;
            return true;
        }
        case Kind::Char: {
            // The low byte as a one-character text; Enter commits a changed character.
            uint16_t unit = 0;
            std::memcpy(&unit, value, 2);
            const char shown = static_cast<char>(unit & 0xFF);
            char text[2] = {shown, '\0'};
            if (!EditorWidgets::InputText(label, text, 2, ImGuiInputTextFlags_EnterReturnsTrue) || text[0] == shown)
                return false;
            unit = static_cast<unsigned char>(text[0]);
            std::memcpy(value, &unit, 2);
            return true;
        }
        case Kind::Double: {
            double number = 0.0;
            std::memcpy(&number, value, 8);
            if (!EditorWidgets::InputDouble(label, &number))
                return false;
            std::memcpy(value, &number, 8);
            return true;
        }
        case Kind::Single: {
            float number = 0.0f;
            std::memcpy(&number, value, 4);
            if (!EditorWidgets::InputFloat(label, &number))
                return false;
            std::memcpy(value, &number, 4);
            return true;
        }
        case Kind::Vector2:
        case Kind::Vector3:
        case Kind::Vector4: {
            const int count = kind == Kind::Vector2 ? 2 : kind == Kind::Vector3 ? 3 : 4;
            float vector[4] = {};
            std::memcpy(vector, value, static_cast<std::size_t>(count) * 4);
            bool changed = false;
            if (kind == Kind::Vector2)
                changed = EditorWidgets::DragFloat2(label, vector, 0.01f, 0.0f, 0.0f);
            else if (kind == Kind::Vector3)
                changed = EditorWidgets::DragFloat3(label, vector, 0.01f, 0.0f, 0.0f);
            else
                changed = EditorWidgets::DragFloat4(label, vector, 0.01f, 0.0f, 0.0f);
            if (changed)
                std::memcpy(value, vector, static_cast<std::size_t>(count) * 4);
            return changed;
        }
        case Kind::String:
            break;
    }
    return false;
}

// A string's text field; the new runtime string when Enter committed a changed text, else null.
MonoString* EditString(MonoDomain* domain, const std::string& label, MonoString* text) {
    std::array<char, TextSize> buffer{};
    char* utf8 = mono_string_to_utf8(text);
    if (utf8) {
        std::strncpy(buffer.data(), utf8, buffer.size() - 1);
        mono_free(utf8);
    }
    const std::array<char, TextSize> shown = buffer;
    if (!EditorWidgets::InputText(label, buffer.data(), TextSize, ImGuiInputTextFlags_EnterReturnsTrue) ||
        std::strcmp(buffer.data(), shown.data()) == 0)
        return nullptr;
    return mono_string_new(domain, buffer.data());
}

void* Element(MonoArray* array, const FieldType& type, uintptr_t index) {
    return mono_array_addr_with_size(array, type.size, index);
}

// A new array of the new length holding the first elements of the old one (new strings are
// empty), stored in the field; null when the runtime made no array (the field keeps the old one).
MonoArray* ResizeScriptArray(MonoDomain* domain, MonoObject* object, MonoClassField* field, MonoArray* old,
                             uintptr_t newLength, uintptr_t oldLength, const FieldType& type) {
    MonoArray* resized = mono_array_new(domain, type.elementClass(), newLength);
    if (!resized) {
        Platform::Log(Platform::LogLevel::Error, "Something went wrong while settings arrays\n");
        return nullptr;
    }
    const uintptr_t kept = std::min(newLength, oldLength);
    for (uintptr_t i = 0; i < kept; ++i) {
        if (type.kind == Kind::String)
            mono_gc_wbarrier_set_arrayref(resized, Element(resized, type, i),
                                          *static_cast<MonoObject**>(Element(old, type, i)));
        else
            std::memcpy(Element(resized, type, i), Element(old, type, i), static_cast<std::size_t>(type.size));
    }
    if (type.kind == Kind::String) {
        for (uintptr_t i = kept; i < newLength; ++i)
            mono_gc_wbarrier_set_arrayref(resized, Element(resized, type, i),
                                          reinterpret_cast<MonoObject*>(mono_string_new(domain, "")));
    }
    mono_field_set_value(object, field, resized);
    return resized;
}

void DrawArrayField(MonoDomain* domain, MonoObject* object, MonoClassField* field, const FieldType& type,
                    const std::string& name) {
    MonoArray* array = nullptr;
    mono_field_get_value(object, field, &array);
    if (!array)
        return;
    const uint64_t length = mono_array_length(array);
    uint64_t count = length;
    ImGui::PushID(static_cast<int>(type.kind));
    int32_t low = static_cast<int32_t>(static_cast<uint32_t>(count));
    const bool edited = EditorWidgets::InputInt("Arr Length", &low);
    ImGui::PopID();
    if (edited) {
        // As an unsigned number: a negative length is a very long one.
        count = (count & 0xFFFFFFFF00000000ull) | static_cast<uint32_t>(low);
        count = std::clamp<uint64_t>(count, 1, MaxArrayLength);
        if (count != length) {
            if (MonoArray* resized = ResizeScriptArray(domain, object, field, array, count, length, type))
                array = resized;
            else
                count = length;
        }
    }
    for (uint64_t i = 0; i < count; ++i) {
        EditorWidgets::ColumnOffset() += 50.0f;
        ImGui::PushID(static_cast<int>(i));
        const std::string label = name + " [" + std::to_string(i) + "]";
        if (type.kind == Kind::String) {
            auto* slot = static_cast<MonoString**>(Element(array, type, i));
            if (*slot) {
                if (MonoString* text = EditString(domain, label, *slot))
                    mono_gc_wbarrier_set_arrayref(array, Element(array, type, i), reinterpret_cast<MonoObject*>(text));
            }
        } else {
            std::array<unsigned char, 8> value{};
            std::memcpy(value.data(), Element(array, type, i), static_cast<std::size_t>(type.size));
            if (EditValue(type.kind, label, value.data()))
                std::memcpy(Element(array, type, i), value.data(), static_cast<std::size_t>(type.size));
        }
        ImGui::PopID();
    }
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
    WidgetFrame().column = 0;
    EditorWidgets::ColumnOffset() = 0.0f;
}

void DrawField(MonoDomain* domain, MonoObject* object, MonoClassField* field) {
    bool array = false;
    const FieldType* type = TypeOf(field, array);
    if (!type)
        return;
    const std::string name = mono_field_get_name(field);
    if (array) {
        DrawArrayField(domain, object, field, *type, name);
    } else if (type->kind == Kind::String) {
        MonoString* text = nullptr;
        mono_field_get_value(object, field, &text);
        if (!text)
            return;
        if (MonoString* edited = EditString(domain, name, text))
            mono_field_set_value(object, field, edited);
    } else {
        std::array<unsigned char, 16> value{};
        mono_field_get_value(object, field, value.data());
        if (EditValue(type->kind, name, value.data()))
            mono_field_set_value(object, field, value.data());
    }
}

// The fields of one script object that BK.Input.GetKeyDown may access, in declaration order.
void DrawFields(System::MonoSystem& scripts, MonoMethod* getKeyDown, const std::string& className, MonoObject* object) {
    MonoClass* monoClass = mono_class_from_name(scripts.image, "BK", className.c_str());
    if (!monoClass || !object)
        return;
    void* iterator = nullptr;
    int number = 0;
    while (MonoClassField* field = mono_class_get_fields(monoClass, &iterator)) {
        // Class-wide fields (and constants) have no value in the object.
        if (mono_field_get_flags(field) & (MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_LITERAL))
            continue;
        if (!mono_method_can_access_field(getKeyDown, field))
            continue;
        EditorWidgets::ColumnOffset() += 50.0f;
        ImGui::PushID(number++);
        DrawField(scripts.scriptDomain, object, field);
        ImGui::PopID();
    }
}

}  // namespace

template <>
void Inspector::DrawComponentPanel<Component::MonoComponent>(BKCS::World& world) {
    DrawPanel<Component::MonoComponent>(
        world, currentEntity, "MonoScript", true, [&](Component::MonoComponent& component) {
            const auto scripts = world.GetSystem<System::MonoSystem>();

            ImGui::TextUnformatted("New Script");
            EditorWidgets::Layout(EditorWidgets::NextColumn);
            EditorWidgets::ColumnOffset() += 75.0f;
            std::array<char, 512>& newName = NewScriptNameBuffer();
            if (EditorWidgets::InputText("", newName.data(), static_cast<int>(newName.size()),
                                         ImGuiInputTextFlags_EnterReturnsTrue)) {
                const bool created = scripts && scripts->CreateNewScript(newName.data());
                newName.fill('\0');
                // The rebuild reloaded the scene: this component is gone.
                if (created)
                    return;
            }
            EditorWidgets::SectionSeparator();

            ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.5f));
            bool selected = false;
            EditorWidgets::SelectableDrop("Script Drop Zone", &selected, ImVec2(0.0f, 50.0f),
                                          &Inspector::OnScriptDropped, this, "File", &component);
            ImGui::PopStyleVar();
            EditorWidgets::SectionSeparator();

            MonoMethod* getKeyDown = nullptr;
            if (scripts && scripts->image) {
                if (MonoClass* input = mono_class_from_name(scripts->image, "BK", "Input"))
                    getKeyDown = System::MonoSystem::FindMethod(input, "GetKeyDown");
            }

            for (auto& [className, instance] : component.scripts) {
                ImGui::Text("Script Name:                %s", className.c_str());
                EditorWidgets::Layout(EditorWidgets::EndRow);

                ImGui::TextUnformatted("Remove Script");
                EditorWidgets::Layout(EditorWidgets::NextColumn);
                EditorWidgets::ColumnOffset() += 125.0f;
                const bool remove = EditorWidgets::Button("", "X", EditorWidgets::None);
                ItemRegistry::Record("Remove " + className);
                EditorWidgets::Layout(EditorWidgets::EndRow);
                if (remove) {
                    component.RemoveScript(std::string(className));
                    break;
                }

                ImGui::TextUnformatted("Active");
                EditorWidgets::Layout(EditorWidgets::NextColumn);
                EditorWidgets::ColumnOffset() += 125.0f;
                bool enabled = component.enabled[className];
                EditorWidgets::Checkbox("", &enabled, EditorWidgets::None);
                ItemRegistry::Record("Active " + className);
                EditorWidgets::Layout(EditorWidgets::EndRow);
                component.enabled[className] = enabled;

                if (scripts && scripts->image && getKeyDown)
                    DrawFields(*scripts, getKeyDown, className, static_cast<MonoObject*>(instance.object));
                EditorWidgets::SectionSeparator();
            }
        });
}

}  // namespace BK::Editor
