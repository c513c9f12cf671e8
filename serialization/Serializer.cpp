// The serializer object, its cursor of open objects and arrays, the typed member writes and the
// kind-checked reads. The file operations live in SceneFile.cpp and PrefabFile.cpp, the shared
// file input and output in JsonFile.cpp. Depends on RapidJSON.
#include "serialization/Serializer.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "platform/Log.h"

// The root has to be an object from the start, since sections and arrays are added to it as
// members.
Serializer::Serializer() : document(rapidjson::kObjectType) {}

// [SECTION] Object and state ----------------------------------------------------------------

void Serializer::ResetCursor() {
    // The four stacks are cleared together because their entries belong to the same levels.
    // currentValue and currentKey keep their contents; whoever opens the next object sets them.
    valueStack.clear();
    arrayStack.clear();
    keyStack.clear();
    levelKinds.clear();
    openObjectEmpty = true;
}

void Serializer::SetFile(std::string path) {
    // Only the path and the cursor change. The document, and a parsed scene waiting in it, stay as
    // they are.
    this->path = std::move(path);
    ResetCursor();
}

void Serializer::RegisterObject(std::string name, Serialization::SerializarInterface* section) {
    // Registering a name again replaces the former pointer. The object is not copied: saving and
    // loading call through this pointer, so it has to stay valid while it is registered. A null
    // pointer is allowed.
    sections[std::move(name)] = section;
}

void Serializer::FreshDocument() {
    // Values of the cursor live in the old pool, so they go before it.
    ResetCursor();
    currentValue.SetNull();
    currentKey.SetNull();
    parsedScene = false;
    // The notes hold addresses of values in the old tree and would dangle once it is gone.
    readProblems.clear();
    // The swap hands the old tree and its pool to the local, which frees them at the end of this
    // method.
    Document fresh(rapidjson::kObjectType);
    document.Swap(fresh);
}

// [SECTION] Cursor ---------------------------------------------------------------------------

void Serializer::PushObjectLevel() {
    // Suspends the open object together with the key it will later be added under. The moves leave
    // currentValue and currentKey null, so the caller has to set both. In levelKinds, false marks
    // an object and true an array.
    valueStack.push_back(std::move(currentValue));
    keyStack.push_back(std::move(currentKey));
    levelKinds.push_back(false);
}

void Serializer::CloseObjectLevel() {
    Value& enclosing = valueStack.back();
    // The finished object goes into its parent before anything is popped, since `enclosing` refers
    // to the top of the stack. The kind tests keep AddMember, which needs an object and a string
    // key, from being called on anything else.
    if (!openObjectEmpty && enclosing.IsObject() && currentKey.IsString())
        enclosing.AddMember(currentKey, currentValue, Allocator());
    currentValue = std::move(valueStack.back());
    currentKey = std::move(keyStack.back());
    valueStack.pop_back();
    keyStack.pop_back();
    levelKinds.pop_back();
    // While a level is still open, the resumed object counts as filled. An array element holding
    // only an empty nested object is therefore kept.
    openObjectEmpty = levelKinds.empty();
}

Serializer::Value Serializer::Key(std::string_view name) {
    // The name ends at its first NUL, or at its full size if it has none: the four characters
    // "hp\0x" become the key "hp". The text is copied into the document's pool, so the caller's
    // buffer may go away.
    const std::size_t length = strnlen(name.data(), name.size());
    return Value(name.data(), static_cast<rapidjson::SizeType>(length), Allocator());
}

void Serializer::BeginObject(std::string_view name) {
    if (!world || !writing)
        return;
    // The enclosing object must be put away first, as the next lines overwrite currentKey and
    // currentValue.
    PushObjectLevel();
    currentKey = Key(name);
    currentValue.SetObject();
    // An object opened this way is always added to its parent, even when it stays empty.
    openObjectEmpty = false;
}

void Serializer::EndObject() {
    // A surplus call is ignored when no level is open or the innermost one is an array, so it
    // cannot close the array by mistake.
    if (!world || !writing || levelKinds.empty() || levelKinds.back())
        return;
    CloseObjectLevel();
}

void Serializer::BeginArray(std::string_view name) {
    if (!world || !writing)
        return;
    // With an object open, it is suspended so that the array can become its member. At rest there
    // is nothing to suspend, and the array will go to the document root. An array inside an
    // element of a root array therefore makes levelKinds array, object, array, and EndArray
    // removes the last two.
    if (!openObjectEmpty || !levelKinds.empty())
        PushObjectLevel();
    valueStack.emplace_back();  // placeholder for the array level; never read back
    arrayStack.emplace_back(rapidjson::kArrayType);
    // Keeps the array's name until EndArray, which takes it back from this stack as the member
    // key.
    keyStack.push_back(Key(name));
    levelKinds.push_back(true);
    currentKey = Key(name);
    openObjectEmpty = true;
    currentValue.SetObject();  // the first element
}

void Serializer::NextArrayElement() {
    if (arrayStack.empty())
        return;
    // Closes the objects still open inside this element and stops at the array's own level, so a
    // forgotten EndObject does not carry over into the next element.
    while (!levelKinds.empty() && !levelKinds.back())
        CloseObjectLevel();
    if (openObjectEmpty)
        return;  // an element into which nothing was written is dropped
    // PushBack moves the element and leaves currentValue null, which is why it is made an object
    // again for the next one.
    arrayStack.back().PushBack(currentValue, Allocator());
    currentValue.SetObject();
    openObjectEmpty = true;
}

void Serializer::EndArray() {
    // Without a NextArrayElement after the last filled element the flag is still false, and the
    // call does nothing: the array stays open and is not added anywhere.
    if (!world || !writing || arrayStack.empty() || !openObjectEmpty || levelKinds.empty() || !levelKinds.back())
        return;
    // Takes the array and its name before the pops discard them. The empty object prepared for a
    // further element is overwritten here.
    currentValue = std::move(arrayStack.back());
    currentKey = std::move(keyStack.back());
    levelKinds.pop_back();
    valueStack.pop_back();
    keyStack.pop_back();
    arrayStack.pop_back();
    // No level left means the array was begun at rest, so it becomes a member of the root.
    if (levelKinds.empty()) {
        openObjectEmpty = true;
        if (document.IsObject())
            document.AddMember(currentKey, currentValue, Allocator());
        return;
    }
    // The array was opened inside an object: that object is open again and holds the array.
    openObjectEmpty = false;
    // The placeholder is already popped, so the top of the stack is the object the array was
    // opened in. It receives the array first and then becomes the current object again, along with
    // its own key.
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
    // If no object is open the value is dropped without a message. Otherwise AddMember moves it
    // into the tree; it does not look for an equal key, so writing a name twice gives two members.
    if (currentValue.IsObject())
        currentValue.AddMember(Key(name), value, Allocator());
    openObjectEmpty = false;
}

void Serializer::WriteBool(std::string_view name, const bool* value) {
    // Any non-zero byte is true.
    unsigned char byte;
    // Reads the raw byte, because using a bool whose memory holds something other than 0 or 1 is
    // undefined. A byte of 2 is written as true.
    std::memcpy(&byte, value, 1);
    AppendMember(name, Value(byte != 0));
}

void Serializer::WriteChar(std::string_view name, const char* value) {
    // Whether plain char is signed depends on the platform. Going through signed char makes the
    // byte 0xFF come out as -1 everywhere.
    AppendMember(name, Value(static_cast<int>(static_cast<signed char>(*value))));
}

template <class T>
void Serializer::Write(std::string_view name, const T* value) {
    // Small types are widened to the int or unsigned that RapidJSON stores, keeping their value: a
    // short of -5 is written as -5, an unsigned char of 200 as 200.
    if constexpr (std::is_signed_v<T>)
        AppendMember(name, Value(static_cast<int>(*value)));
    else
        AppendMember(name, Value(static_cast<unsigned>(*value)));
}

// The template body is visible in this source file only, so other files can link just the types
// instantiated here. Another type needs its own line.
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
    // Widening to double is exact, so casting back in ReadFloat gives the same float. The file
    // shows the longer number, though: 0.1f is stored as about 0.100000001.
    AppendMember(name, Value(static_cast<double>(*value)));
}

void Serializer::WriteDouble(std::string_view name, const double* value) {
    AppendMember(name, Value(*value));
}

void Serializer::WriteString(std::string_view name, const std::string* value) {
    // Tests `writing` itself, before the text is copied into the pool for nothing. The copy stops
    // at the first NUL, as ReadString does, so "ab\0c" is stored as "ab".
    if (writing)
        AppendMember(name, Value(value->data(), static_cast<rapidjson::SizeType>(strnlen(value->data(), value->size())),
                                 Allocator()));
}

void Serializer::WriteIntArray(std::string_view name, const std::vector<int>* value) {
    if (!writing)
        return;
    // Does what AppendMember does, but builds the array only once it is known that it will be
    // stored.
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
        // Each byte is written as a signed number, so 200 appears in the file as -56 and 127 stays
        // 127.
        for (const unsigned char byte : bytes)
            array.PushBack(static_cast<int>(static_cast<signed char>(byte)), Allocator());
        currentValue.AddMember(Key(name), array, Allocator());
    }
    openObjectEmpty = false;
}

void Serializer::WriteUnsupported(std::string_view name) {
    if (!writing)
        return;
    // Copied because a string_view need not be terminated, and the log call expects a C string.
    // Without a NUL, find returns npos and substr takes the whole name.
    const std::string text(name.substr(0, name.find('\0')));
    Platform::Log(Platform::LogLevel::Error, "%s is an error.\n", text.c_str());
    // Nothing is added to the object, yet it counts as filled, so an array element with only this
    // write is kept as {}.
    openObjectEmpty = false;
}

// [SECTION] Raw appends ----------------------------------------------------------------------

void Serializer::AddStringMember(const char* name, const std::string& value) {
    // Passing c_str() means the value ends at its first NUL, as with WriteString.
    AddCStringMember(name, value.c_str());
}

void Serializer::AddCStringMember(const char* name, const char* value) {
    // The raw appends neither test `writing` nor clear openObjectEmpty. The caller has to do both,
    // as WriteTag does.
    if (!currentValue.IsObject())
        return;
    // Both name and value are copied into the pool, so the caller's strings need not outlive the
    // call.
    currentValue.AddMember(Value(name, Allocator()), Value(value, Allocator()), Allocator());
}

void Serializer::AddIntArrayMember(const char* name, const std::vector<int>& value) {
    if (currentValue.IsObject())
        currentValue.AddMember(Value(name, Allocator()), IntArray(value), Allocator());
}

Serializer::Value Serializer::IntArray(std::span<const int> items) {
    Value array(rapidjson::kArrayType);
    // Reserving the full size first avoids regrowing; the pool does not hand back the blocks that
    // growth leaves behind.
    array.Reserve(static_cast<rapidjson::SizeType>(items.size()), Allocator());
    for (const int item : items)
        array.PushBack(item, Allocator());
    return array;
}

// [SECTION] Reads ----------------------------------------------------------------------------

void Serializer::ReadBool(const Value& value, bool* target) {
    if (!reading)
        return;
    *target = value.IsTrue();
    // Unlike the other reads, a wrong kind overwrites the target: the number 1 reads as false, not
    // true, and is noted.
    if (!value.IsBool()) [[unlikely]]
        NoteWrongKind(value, Expected::Boolean, Outcome::ReadsFalse);
}

void Serializer::ReadInt(const Value& value, int* target) {
    if (!reading)
        return;
    // IsInt demands an integer that fits an int. Both 3.0 and 3000000000 fail it, leave the target
    // untouched and are noted.
    if (value.IsInt())
        *target = value.GetInt();
    else
        NoteWrongKind(value, Expected::Integer, Outcome::DefaultKept);
}

void Serializer::ReadFloat(const Value& value, float* target) {
    if (!reading)
        return;
    // Integers are accepted too, so a stored 3 reads as 3.0.
    if (value.IsNumber())
        *target = static_cast<float>(value.GetDouble());
    else
        NoteWrongKind(value, Expected::Number, Outcome::DefaultKept);
}

void Serializer::ReadDouble(const Value& value, double* target) {
    if (!reading)
        return;
    if (value.IsNumber())
        *target = value.GetDouble();
    else
        NoteWrongKind(value, Expected::Number, Outcome::DefaultKept);
}

void Serializer::ReadString(const Value& value, std::string* target) {
    if (!reading)
        return;
    if (value.IsString())
        *target = value.GetString();  // up to the first NUL
    else
        NoteWrongKind(value, Expected::String, Outcome::DefaultKept);
}

void Serializer::ReadStringAlways(const Value& value, std::string* target) {
    // Works whether or not `reading` is set, and leaves the target alone on another kind without
    // noting it.
    if (value.IsString())
        *target = value.GetString();  // up to the first NUL
}

// [SECTION] Read problems --------------------------------------------------------------------
// Only noted while the records are read, so the good path pays nothing; where a value lies
// (entity, component, field) is found afterwards, by one walk of the entity elements.

void Serializer::NoteWrongKind(const Value& value, Expected expected, Outcome outcome) {
    // Keeps the address of the value, not a copy. The note is good only while the document stays
    // in place, so ReportReadProblems has to run before the document is replaced.
    readProblems.push_back({&value, expected, outcome, false});
}

void Serializer::NoteUnknownComponent(const Value& record) {
    // The last flag marks the whole record as unknown. The report tests it first and then does not
    // use the expected kind or the outcome.
    readProblems.push_back({&record, Expected::Object, Outcome::Skipped, true});
}

namespace {

using Value = rapidjson::Value;

const char* ExpectedText(Serializer::Expected expected) {
    switch (expected) {
        case Serializer::Expected::Boolean:
            return "true or false";
        case Serializer::Expected::Integer:
            return "an integer";
        case Serializer::Expected::Number:
            return "a number";
        case Serializer::Expected::String:
            return "a string";
        case Serializer::Expected::Object:
            return "an object";
        case Serializer::Expected::Array:
            return "an array";
        case Serializer::Expected::Bytes:
            return "an array of integers";
    }
    return "another kind";
}

const char* OutcomeText(Serializer::Outcome outcome) {
    switch (outcome) {
        case Serializer::Outcome::DefaultKept:
            return "the default is kept";
        case Serializer::Outcome::ReadsFalse:
            return "it reads as false";
        case Serializer::Outcome::ReadsZero:
            return "it reads as 0";
        case Serializer::Outcome::ReadsEmpty:
            return "it reads as \"\"";
        case Serializer::Outcome::ReadAsEmptyObject:
            return "it is read as {}";
        case Serializer::Outcome::Skipped:
            return "it is skipped";
    }
    return "it is not read";
}

const char* KindText(const Value& value) {
    switch (value.GetType()) {
        case rapidjson::kNullType:
            return "null";
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return "a boolean";
        case rapidjson::kObjectType:
            return "an object";
        case rapidjson::kArrayType:
            return "an array";
        case rapidjson::kStringType:
            return "a string";
        case rapidjson::kNumberType:
            // RapidJSON has a single number type, so integers and fractions are told apart after
            // the switch: 5 is "an integer", 5.0 "a non-integer number".
            break;
    }
    return value.IsInt64() || value.IsUint64() ? "an integer" : "a non-integer number";
}

std::string FoundText(const Value& value, Serializer::Expected expected) {
    // An array was the right kind here, so "found an array" would explain nothing. The first item
    // that is not an integer is named instead: [1, "a"] gives "an array holding a string".
    if (expected == Serializer::Expected::Bytes && value.IsArray()) {
        for (const Value& item : value.GetArray()) {
            if (!item.IsInt64() && !item.IsUint64())
                return std::string("an array holding ") + KindText(item);
        }
    }
    return KindText(value);
}

// Walks one component record, depth first, and words a warning for each noted value it meets,
// naming it by its path of keys and indexes inside the record ("Scripts[1].SN").
template <class Problems>
struct RecordWalk {
    // The first three members are references, so a walk must not outlive the objects it was made
    // from.
    const Problems& problems;
    const std::string& where;  // "Scene \"...\": entity ..., component \"...\""
    std::vector<std::string>& warnings;
    std::string field;

    void Walk(const Value& value) {
        // Values are matched by address, which works because the walk visits the same document the
        // reads took them from.
        if (const auto found = problems.find(&value); found != problems.end()) {
            const auto& problem = *found->second;
            std::string text = where;
            if (!field.empty())
                text += ", field \"" + field + "\"";
            text += std::string(": expected ") + ExpectedText(problem.expected) + ", found " +
                    FoundText(value, problem.expected) + "; " + OutcomeText(problem.outcome) + ".\n";
            warnings.push_back(std::move(text));
        }
        // All levels share one path string, and each child cuts it back to this length. From
        // "Scripts", item 1 makes it "Scripts[1]" and its member "SN" makes it "Scripts[1].SN";
        // then it shrinks step by step to "Scripts" again. A noted value is walked further, so
        // problems below it are reported too.
        const std::size_t length = field.size();
        if (value.IsObject()) {
            for (const auto& member : value.GetObject()) {
                // No dot at the start of a path, so a direct member of the record reads "name" and
                // not ".name".
                if (length)
                    field += '.';
                field.append(member.name.GetString(), member.name.GetStringLength());
                Walk(member.value);
                field.resize(length);
            }
        } else if (value.IsArray()) {
            rapidjson::SizeType index = 0;
            for (const Value& item : value.GetArray()) {
                field += '[' + std::to_string(index++) + ']';
                Walk(item);
                field.resize(length);
            }
        }
    }
};

}  // namespace

// Turns the notes into warnings. With `ids` the file is a scene and ids[i] is the id of element i,
// whether stored or chosen; with null it is a prefab, and only an "id" written in the element can
// be shown.
void Serializer::ReportReadProblems(const std::vector<Entity>* ids) {
    if (readProblems.empty())
        return;
    std::vector<std::string> warnings;
    // The first note of a value stands: a value read twice is reported once.
    std::unordered_map<const Value*, const ReadProblem*> problems;
    // The map points into readProblems, which therefore must not change until the walk is over.
    for (const ReadProblem& problem : readProblems)
        problems.emplace(problem.value, &problem);
    const auto elements = document.FindMember("Entities");
    if (elements != document.MemberEnd() && elements->value.IsArray()) {
        const std::string file = std::string(ids ? "Scene" : "Prefab") + " \"" + path + "\": entity ";
        std::size_t index = 0;
        for (const Value& element : elements->value.GetArray()) {
            if (!element.IsObject()) {
                // Skipped elements are counted as well, so the numbers in messages match positions
                // in the file.
                ++index;
                continue;
            }
            // The entity as the hierarchy shows it: its display name and its id in the file.
            std::string entity = file;
            const auto object = element.FindMember("objectcomponent");
            const bool named = object != element.MemberEnd() && object->value.IsObject() &&
                               object->value.HasMember("name") && object->value["name"].IsString();
            const auto idMember = element.FindMember("id");
            // Decides the wording: a name and id 7 give "Cube" (id 7) after "entity", an id alone
            // gives 7, a name alone gives "Cube", and neither gives the position, such as element
            // 3.
            const bool numbered = ids || (idMember != element.MemberEnd() && idMember->value.IsUint64());
            const unsigned long long id = ids ? (*ids)[index] : numbered ? idMember->value.GetUint64() : 0;
            if (named)
                entity += '"' + std::string(object->value["name"].GetString()) + '"';
            if (named && numbered)
                entity += " (id " + std::to_string(id) + ")";
            else if (numbered)
                entity += std::to_string(id);
            else if (!named)
                entity += "element " + std::to_string(index);
            for (const auto& member : element.GetObject()) {
                const std::string component(member.name.GetString(), member.name.GetStringLength());
                const auto found = problems.find(&member.value);
                // An unknown component gets one warning for the whole record. Its fields were not
                // read, so there is nothing to walk.
                if (found != problems.end() && found->second->unknownComponent) {
                    warnings.push_back(entity + ": unknown component \"" + component + "\"; it is skipped.\n");
                    continue;
                }
                const std::string where = entity + ", component \"" + component + "\"";
                RecordWalk<decltype(problems)>{problems, where, warnings, {}}.Walk(member.value);
            }
            ++index;
        }
    }
    // The notes are used up, so a later report does not repeat them. The warnings are complete
    // strings and no longer need the document.
    readProblems.clear();
    // A prefab may be instantiated every frame: what its file holds is said once per scene.
    for (std::string& text : warnings) {
        // Scene warnings are logged each time. For a prefab, insert returns true only for a text
        // not yet in the set, which ReadParsedScene empties.
        if (ids || prefabWarnings.insert(text).second)
            Platform::LogText(Platform::LogLevel::Warning, text);
    }
}
