// Script variables: selection, copy, scene record.
#include "scripting/ScriptFields.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "serialization/Serializer.h"

namespace BK::Scripting {

namespace {

enum class Kind { Int32, Boolean, Char, Double, Single, UInt32, String, Vector2, Vector3, Vector4 };

struct KindInfo {
    Kind kind;
    const char* runtimeName;  // mono_type_get_name
    const char* varType;      // the saved text
    int32_t size;             // bytes of the value (a reference for String)
};

constexpr std::array<KindInfo, 10> kinds{{
    {Kind::Int32, "System.Int32", "Int32", 4},
    {Kind::Boolean, "System.Boolean", "Boolean", 1},
    {Kind::Char, "System.Char", "Char", 2},
    {Kind::Double, "System.Double", "Double", 8},
    {Kind::Single, "System.Single", "Single", 4},
    {Kind::UInt32, "System.UInt32", "UInt32", 4},
    {Kind::String, "System.String", "String", static_cast<int32_t>(sizeof(void*))},
    {Kind::Vector2, "BK.Vector2", "BK.Vector2", 8},
    {Kind::Vector3, "BK.Vector3", "BK.Vector3", 12},
    {Kind::Vector4, "BK.Vector4", "BK.Vector4", 16},
}};

bool IsVector(Kind kind) {
    return kind == Kind::Vector2 || kind == Kind::Vector3 || kind == Kind::Vector4;
}

// A selected field: its kind, and whether it is a one-dimensional array of that (scalar) kind.
struct FieldInfo {
    MonoClassField* field = nullptr;
    const KindInfo* kind = nullptr;
    bool array = false;
};

std::string TypeName(MonoType* type) {
    char* name = mono_type_get_name(type);
    std::string result = name ? name : "";
    mono_free(name);
    return result;
}

bool Selected(MonoClassField* field, FieldInfo& info) {
    const uint32_t flags = mono_field_get_flags(field);
    if (flags & (MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_LITERAL))
        return false;
    const uint32_t access = flags & MONO_FIELD_ATTR_FIELD_ACCESS_MASK;
    if (access != MONO_FIELD_ATTR_PUBLIC && access != MONO_FIELD_ATTR_ASSEMBLY &&
        access != MONO_FIELD_ATTR_FAM_OR_ASSEM)
        return false;
    std::string name = TypeName(mono_field_get_type(field));
    info.field = field;
    info.array = name.ends_with("[]");
    if (info.array)
        name.resize(name.size() - 2);
    for (const KindInfo& kind : kinds) {
        if (name == kind.runtimeName && !(info.array && IsVector(kind.kind))) {
            info.kind = &kind;
            return true;
        }
    }
    return false;
}

std::vector<FieldInfo> SelectedFields(MonoObject* object) {
    std::vector<FieldInfo> fields;
    MonoClass* monoClass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(monoClass, &iterator)) {
        FieldInfo info;
        if (Selected(field, info))
            fields.push_back(info);
    }
    return fields;
}

MonoClass* ElementClass(Kind kind) {
    switch (kind) {
        case Kind::Int32:
            return mono_get_int32_class();
        case Kind::Boolean:
            return mono_get_boolean_class();
        case Kind::Char:
            return mono_get_char_class();
        case Kind::Double:
            return mono_get_double_class();
        case Kind::Single:
            return mono_get_single_class();
        case Kind::UInt32:
            return mono_get_uint32_class();
        case Kind::String:
            return mono_get_string_class();
        default:
            return nullptr;
    }
}

// [SECTION] Writing

// One value (kind `kind`, at `data`) under `key`.
void WriteValue(Serializer& out, const std::string& key, const KindInfo& kind, const void* data) {
    switch (kind.kind) {
        case Kind::Int32: {
            int value = 0;
            std::memcpy(&value, data, 4);
            out.WriteInt(key, &value);
            break;
        }
        case Kind::Boolean: {
            const bool value = *static_cast<const uint8_t*>(data) != 0;
            out.WriteBool(key, &value);
            break;
        }
        case Kind::Char: {
            uint16_t unit = 0;
            std::memcpy(&unit, data, 2);
            const int value = unit;
            out.WriteInt(key, &value);
            break;
        }
        case Kind::Double: {
            double value = 0;
            std::memcpy(&value, data, 8);
            out.WriteDouble(key, &value);
            break;
        }
        case Kind::Single: {
            float value = 0;
            std::memcpy(&value, data, 4);
            out.WriteFloat(key, &value);
            break;
        }
        case Kind::UInt32: {
            unsigned int value = 0;
            std::memcpy(&value, data, 4);
            out.WriteUInt(key, &value);
            break;
        }
        case Kind::String: {
            MonoString* text = nullptr;
            std::memcpy(&text, data, sizeof(text));
            if (!text)
                break;
            char* utf8 = mono_string_to_utf8(text);
            const std::string value = utf8 ? utf8 : "";
            mono_free(utf8);
            out.WriteString(key, &value);
            break;
        }
        default: {
            // The vectors' raw bytes, each as a signed 8-bit number.
            std::vector<int> bytes(static_cast<std::size_t>(kind.size));
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<int8_t>(static_cast<const uint8_t*>(data)[i]);
            out.WriteIntArray(key, &bytes);
            break;
        }
    }
}

// [SECTION] Reading

// Reads one value of the kind into `data` (kind.size bytes); false when the JSON kind differs.
bool ReadValue(const rapidjson::Value& json, const KindInfo& kind, void* data, MonoDomain* domain) {
    switch (kind.kind) {
        case Kind::Int32: {
            if (!json.IsInt())
                return false;
            const int32_t value = json.GetInt();
            std::memcpy(data, &value, 4);
            return true;
        }
        case Kind::Boolean: {
            if (!json.IsBool())
                return false;
            *static_cast<uint8_t*>(data) = json.IsTrue() ? 1 : 0;
            return true;
        }
        case Kind::Char: {
            if (!json.IsInt64())
                return false;
            const uint16_t unit = static_cast<uint16_t>(json.GetInt64() & 0xFFFF);
            std::memcpy(data, &unit, 2);
            return true;
        }
        case Kind::Double:
        case Kind::Single: {
            if (!json.IsNumber())
                return false;
            const double value = json.GetDouble();
            if (kind.kind == Kind::Double) {
                std::memcpy(data, &value, 8);
            } else {
                const float narrow = static_cast<float>(value);
                std::memcpy(data, &narrow, 4);
            }
            return true;
        }
        case Kind::UInt32: {
            if (!json.IsUint())
                return false;
            const uint32_t value = json.GetUint();
            std::memcpy(data, &value, 4);
            return true;
        }
        case Kind::String: {
            if (!json.IsString())
                return false;
            MonoString* text = mono_string_new_len(domain, json.GetString(), json.GetStringLength());
            std::memcpy(data, &text, sizeof(text));
            return true;
        }
        default: {
            if (!json.IsArray() || json.Size() != static_cast<rapidjson::SizeType>(kind.size))
                return false;
            for (rapidjson::SizeType i = 0; i < json.Size(); ++i) {
                if (!json[i].IsInt())
                    return false;
                static_cast<uint8_t*>(data)[i] = static_cast<uint8_t>(static_cast<int8_t>(json[i].GetInt()));
            }
            return true;
        }
    }
}

constexpr uint64_t MaxArrayLength = 1u << 20;

std::string IndexedKey(std::size_t index) {
    return "varData [" + std::to_string(index) + "]";
}

}  // namespace

void CopyScriptFields(const ScriptInstance& from, const ScriptInstance& to) {
    auto* source = static_cast<MonoObject*>(from.object);
    auto* target = static_cast<MonoObject*>(to.object);
    if (!source || !target || mono_object_get_class(source) != mono_object_get_class(target))
        return;
    for (const FieldInfo& info : SelectedFields(source)) {
        if (info.array) {
            MonoArray* array = nullptr;
            mono_field_get_value(source, info.field, &array);
            MonoArray* copy = array ? mono_array_clone(array) : nullptr;
            mono_field_set_value(target, info.field, copy);
        } else if (info.kind->kind == Kind::String) {
            MonoString* text = nullptr;
            mono_field_get_value(source, info.field, &text);
            mono_field_set_value(target, info.field, text);
        } else {
            alignas(8) uint8_t value[16] = {};
            mono_field_get_value(source, info.field, value);
            mono_field_set_value(target, info.field, value);
        }
    }
}

void WriteScriptFields(const ScriptInstance& instance) {
    auto* object = static_cast<MonoObject*>(instance.object);
    if (!object)
        return;
    Serializer& out = Serializer::Instance();
    for (const FieldInfo& info : SelectedFields(object)) {
        const std::string name = mono_field_get_name(info.field);
        if (info.array) {
            MonoArray* array = nullptr;
            mono_field_get_value(object, info.field, &array);
            if (!array)
                continue;
            const uint64_t length = mono_array_length(array);
            for (uint64_t i = 0; i < length; ++i)
                WriteValue(out, IndexedKey(i), *info.kind,
                           mono_array_addr_with_size(array, info.kind->size, static_cast<uintptr_t>(i)));
            const std::string varType = std::string(info.kind->varType) + "[]";
            out.WriteString("varName", &name);
            out.WriteString("varType", &varType);
            out.WriteUInt64("varArrLen", &length);
        } else {
            alignas(8) uint8_t value[16] = {};
            mono_field_get_value(object, info.field, value);
            if (info.kind->kind == Kind::String) {
                MonoString* text = nullptr;
                std::memcpy(&text, value, sizeof(text));
                if (!text)
                    continue;
            }
            const std::string varType = info.kind->varType;
            out.WriteString("varName", &name);
            out.WriteString("varType", &varType);
            WriteValue(out, "varData", *info.kind, value);
        }
        out.NextArrayElement();
    }
}

void ReadScriptFields(const ScriptInstance& instance, const rapidjson::Value& entries) {
    auto* object = static_cast<MonoObject*>(instance.object);
    if (!object || !entries.IsArray())
        return;
    MonoDomain* domain = mono_object_get_domain(object);
    const std::vector<FieldInfo> fields = SelectedFields(object);
    for (const rapidjson::Value& entry : entries.GetArray()) {
        if (!entry.IsObject())
            continue;
        const auto name = entry.FindMember("varName");
        const auto type = entry.FindMember("varType");
        if (name == entry.MemberEnd() || !name->value.IsString() || type == entry.MemberEnd() ||
            !type->value.IsString())
            continue;
        const FieldInfo* found = nullptr;
        for (const FieldInfo& info : fields) {
            if (std::strcmp(mono_field_get_name(info.field), name->value.GetString()) == 0) {
                found = &info;
                break;
            }
        }
        if (!found)
            continue;  // the field is gone
        // A value is applied only to a field of the saved type: the script may have changed.
        const std::string savedType = type->value.GetString();
        const std::string fieldType = std::string(found->kind->varType) + (found->array ? "[]" : "");
        if (savedType != fieldType)
            continue;
        if (found->array) {
            const auto lengthMember = entry.FindMember("varArrLen");
            uint64_t length = 0;
            if (lengthMember != entry.MemberEnd() && lengthMember->value.IsUint64())
                length = lengthMember->value.GetUint64();
            // A file cannot ask for an array larger than any script keeps.
            if (length > MaxArrayLength)
                continue;
            MonoArray* array = mono_array_new(domain, ElementClass(found->kind->kind), static_cast<uintptr_t>(length));
            for (uint64_t i = 0; i < length; ++i) {
                const auto element = entry.FindMember(IndexedKey(i).c_str());
                if (element == entry.MemberEnd())
                    continue;
                alignas(8) uint8_t value[16] = {};
                if (!ReadValue(element->value, *found->kind, value, domain))
                    continue;
                if (found->kind->kind == Kind::String) {
                    MonoObject* text = nullptr;
                    std::memcpy(&text, value, sizeof(text));
                    mono_gc_wbarrier_set_arrayref(
                        array, mono_array_addr_with_size(array, found->kind->size, static_cast<uintptr_t>(i)), text);
                } else {
                    std::memcpy(mono_array_addr_with_size(array, found->kind->size, static_cast<uintptr_t>(i)), value,
                                static_cast<std::size_t>(found->kind->size));
                }
            }
            mono_field_set_value(object, found->field, array);
        } else {
            const auto data = entry.FindMember("varData");
            alignas(8) uint8_t value[16] = {};
            if (data == entry.MemberEnd() || !ReadValue(data->value, *found->kind, value, domain))
                continue;
            if (found->kind->kind == Kind::String) {
                MonoString* text = nullptr;
                std::memcpy(&text, value, sizeof(text));
                mono_field_set_value(object, found->field, text);
            } else {
                mono_field_set_value(object, found->field, value);
            }
        }
    }
}

}  // namespace BK::Scripting
