// The serializer object, its cursor of open objects and arrays, the typed member writes and the
// kind-checked reads. The file operations live in SceneFile.cpp and PrefabFile.cpp, the shared
// file input and output in JsonFile.cpp. Depends on RapidJSON.
#include "serialization/Serializer.h"

#include <cstring>
#include <type_traits>

#include "platform/Log.h"

Serializer::Serializer() : document(rapidjson::kObjectType) {}

// [SECTION] Object and state ----------------------------------------------------------------

void Serializer::ResetCursor() {
    valueStack.clear();
    arrayStack.clear();
    keyStack.clear();
    levelKinds.clear();
    openObjectEmpty = true;
}

void Serializer::SetFile(std::string path) {
    this->path = std::move(path);
    ResetCursor();
}

void Serializer::RegisterObject(std::string name, Serialization::SerializarInterface* section) {
    sections[std::move(name)] = section;
}

void Serializer::FreshDocument() {
    // Values of the cursor live in the old pool, so they go before it.
    ResetCursor();
    currentValue.SetNull();
    currentKey.SetNull();
    parsedScene = false;
    Document fresh(rapidjson::kObjectType);
    document.Swap(fresh);
}

// [SECTION] Cursor ---------------------------------------------------------------------------

void Serializer::PushObjectLevel() {
    valueStack.push_back(std::move(currentValue));
    keyStack.push_back(std::move(currentKey));
    levelKinds.push_back(false);
}

void Serializer::CloseObjectLevel() {
    Value& enclosing = valueStack.back();
    if (!openObjectEmpty && enclosing.IsObject() && currentKey.IsString())
        enclosing.AddMember(currentKey, currentValue, Allocator());
    currentValue = std::move(valueStack.back());
    currentKey = std::move(keyStack.back());
    valueStack.pop_back();
    keyStack.pop_back();
    levelKinds.pop_back();
    openObjectEmpty = levelKinds.empty();
}

Serializer::Value Serializer::Key(std::string_view name) {
    const std::size_t length = strnlen(name.data(), name.size());
    return Value(name.data(), static_cast<rapidjson::SizeType>(length), Allocator());
}

void Serializer::BeginObject(std::string_view name) {
    if (!world || !writing)
        return;
    PushObjectLevel();
    currentKey = Key(name);
    currentValue.SetObject();
    // An object opened this way is always added to its parent, even when it stays empty.
    openObjectEmpty = false;
}

void Serializer::EndObject() {
    if (!world || !writing || levelKinds.empty() || levelKinds.back())
        return;
    CloseObjectLevel();
}

void Serializer::BeginArray(std::string_view name) {
    if (!world || !writing)
        return;
    if (!openObjectEmpty || !levelKinds.empty())
        PushObjectLevel();
    valueStack.emplace_back();  // placeholder for the array level; never read back
    arrayStack.emplace_back(rapidjson::kArrayType);
    keyStack.push_back(Key(name));
    levelKinds.push_back(true);
    currentKey = Key(name);
    openObjectEmpty = true;
    currentValue.SetObject();  // the first element
}

void Serializer::NextArrayElement() {
    if (arrayStack.empty())
        return;
    while (!levelKinds.empty() && !levelKinds.back())
        CloseObjectLevel();
    if (openObjectEmpty)
        return;  // an element into which nothing was written is dropped
    arrayStack.back().PushBack(currentValue, Allocator());
    currentValue.SetObject();
    openObjectEmpty = true;
}

void Serializer::EndArray() {
    if (!world || !writing || arrayStack.empty() || !openObjectEmpty || levelKinds.empty() || !levelKinds.back())
        return;
    currentValue = std::move(arrayStack.back());
    currentKey = std::move(keyStack.back());
    levelKinds.pop_back();
    valueStack.pop_back();
    keyStack.pop_back();
    arrayStack.pop_back();
    if (levelKinds.empty()) {
        openObjectEmpty = true;
        if (document.IsObject())
            document.AddMember(currentKey, currentValue, Allocator());
        return;
    }
    // The array was opened inside an object: that object is open again and holds the array.
    openObjectEmpty = false;
    Value& enclosing = valueStack.back();
    if (enclosing.IsObject())
        enclosing.AddMember(currentKey, currentValue, Allocator());
    currentValue = std::move(valueStack.back());
    currentKey = std::move(keyStack.back());
    valueStack.pop_back();
    keyStack.pop_back();
    levelKinds.pop_back();
}

// [SECTION] Member writes --------------------------------------------------------------------

void Serializer::AppendMember(std::string_view name, Value value) {
    if (!writing)
        return;
    if (currentValue.IsObject())
        currentValue.AddMember(Key(name), value, Allocator());
    openObjectEmpty = false;
}

void Serializer::WriteBool(std::string_view name, const bool* value) {
    // Any non-zero byte is true.
    unsigned char byte;
    std::memcpy(&byte, value, 1);
    AppendMember(name, Value(byte != 0));
}

void Serializer::WriteChar(std::string_view name, const char* value) {
    AppendMember(name, Value(static_cast<int>(static_cast<signed char>(*value))));
}

template <class T>
void Serializer::Write(std::string_view name, const T* value) {
    if constexpr (std::is_signed_v<T>)
        AppendMember(name, Value(static_cast<int>(*value)));
    else
        AppendMember(name, Value(static_cast<unsigned>(*value)));
}

template void Serializer::Write<short>(std::string_view, const short*);
template void Serializer::Write<unsigned char>(std::string_view, const unsigned char*);
template void Serializer::Write<unsigned short>(std::string_view, const unsigned short*);

void Serializer::WriteInt(std::string_view name, const int* value) {
    AppendMember(name, Value(*value));
}

void Serializer::WriteUInt(std::string_view name, const unsigned int* value) {
    AppendMember(name, Value(*value));
}

void Serializer::WriteInt64(std::string_view name, const int64_t* value) {
    AppendMember(name, Value(*value));
}

void Serializer::WriteUInt64(std::string_view name, const uint64_t* value) {
    AppendMember(name, Value(*value));
}

void Serializer::WriteFloat(std::string_view name, const float* value) {
    AppendMember(name, Value(static_cast<double>(*value)));
}

void Serializer::WriteDouble(std::string_view name, const double* value) {
    AppendMember(name, Value(*value));
}

void Serializer::WriteString(std::string_view name, const std::string* value) {
    if (writing)
        AppendMember(name, Value(value->data(), static_cast<rapidjson::SizeType>(strnlen(value->data(), value->size())),
                                 Allocator()));
}

void Serializer::WriteIntArray(std::string_view name, const std::vector<int>* value) {
    if (!writing)
        return;
    if (currentValue.IsObject())
        currentValue.AddMember(Key(name), IntArray(*value), Allocator());
    openObjectEmpty = false;
}

void Serializer::WriteByteArray(std::string_view name, std::span<const unsigned char> bytes) {
    if (!writing)
        return;
    if (currentValue.IsObject()) {
        Value array(rapidjson::kArrayType);
        array.Reserve(static_cast<rapidjson::SizeType>(bytes.size()), Allocator());
        for (const unsigned char byte : bytes)
            array.PushBack(static_cast<int>(static_cast<signed char>(byte)), Allocator());
        currentValue.AddMember(Key(name), array, Allocator());
    }
    openObjectEmpty = false;
}

void Serializer::WriteUnsupported(std::string_view name) {
    if (!writing)
        return;
    const std::string text(name.substr(0, name.find('\0')));
    Platform::Log(Platform::LogLevel::Error, "%s is an error.\n", text.c_str());
    openObjectEmpty = false;
}

// [SECTION] Raw appends ----------------------------------------------------------------------

void Serializer::AddStringMember(const char* name, const std::string& value) {
    AddCStringMember(name, value.c_str());
}

void Serializer::AddCStringMember(const char* name, const char* value) {
    if (!currentValue.IsObject())
        return;
    currentValue.AddMember(Value(name, Allocator()), Value(value, Allocator()), Allocator());
}

void Serializer::AddIntArrayMember(const char* name, const std::vector<int>& value) {
    if (currentValue.IsObject())
        currentValue.AddMember(Value(name, Allocator()), IntArray(value), Allocator());
}

Serializer::Value Serializer::IntArray(std::span<const int> items) {
    Value array(rapidjson::kArrayType);
    array.Reserve(static_cast<rapidjson::SizeType>(items.size()), Allocator());
    for (const int item : items)
        array.PushBack(item, Allocator());
    return array;
}

// [SECTION] Reads ----------------------------------------------------------------------------

void Serializer::ReadBool(const Value& value, bool* target) {
    if (reading)
        *target = value.IsTrue();
}

void Serializer::ReadInt(const Value& value, int* target) {
    if (reading && value.IsInt())
        *target = value.GetInt();
}

void Serializer::ReadFloat(const Value& value, float* target) {
    if (reading && value.IsNumber())
        *target = static_cast<float>(value.GetDouble());
}

void Serializer::ReadDouble(const Value& value, double* target) {
    if (reading && value.IsNumber())
        *target = value.GetDouble();
}

void Serializer::ReadString(const Value& value, std::string* target) {
    if (reading)
        ReadStringAlways(value, target);
}

void Serializer::ReadStringAlways(const Value& value, std::string* target) {
    if (value.IsString())
        *target = value.GetString();  // up to the first NUL
}
