// The engine's one JSON builder and reader: a process-wide RapidJSON document with a cursor of
// open objects and arrays, typed member writes and reads that act only while a file operation
// is writing or reading, the named scene sections, and the World that scene and prefab files
// are written from and read into.
//
// Sections: object and state, cursor, member writes, raw appends, reads, file operations.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/Entity.h"
#include "serialization/SerializarInterface.h"

namespace BKCS {
class World;
}

namespace Serialization {

// Whether the n bytes at a and b are the same, compared a word at a time: the last word of a
// run overlaps the one before instead of reading past its end.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        uint64_t x, y;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        uint32_t x, y, u, v;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        std::memcpy(&u, a + n - 4, 4);
        std::memcpy(&v, b + n - 4, 4);
        return x == y && u == v;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The value of the first member of `object` named `name`, as Value::FindMember finds it, or
// null; `object` must be an object. Every key a load reads is asked for this way: the name's
// length is known, and keys are short, so their bytes are compared in line.
inline const rapidjson::Value* FindMember(const rapidjson::Value& object, std::string_view name) {
    for (auto member = object.MemberBegin(), end = object.MemberEnd(); member != end; ++member) {
        if (member->name.GetStringLength() == name.size() &&
            SameBytes(member->name.GetString(), name.data(), name.size()))
            return &member->value;
    }
    return nullptr;
}

}  // namespace Serialization

class Serializer {
public:
    using Document = rapidjson::Document;
    using Value = rapidjson::Value;

    static Serializer& Instance() {
        static Serializer instance;
        return instance;
    }

    // Object and state -------------------------------------------------------------------
    void SetWorld(BKCS::World* world) { this->world = world; }
    BKCS::World* GetWorld() const { return world; }
    void ResetCursor();
    void SetFile(std::string path);
    const std::string& GetFile() const { return path; }
    void RegisterObject(std::string name, Serialization::SerializarInterface* section);
    void UnregisterObject(const std::string& name) { sections.erase(name); }
    bool IsWriting() const { return writing; }
    bool IsReading() const { return reading; }

    // Cursor (writing side) --------------------------------------------------------------
    void BeginObject(std::string_view name);
    void EndObject();
    void BeginArray(std::string_view name);
    void NextArrayElement();
    void EndArray();

    // Member writes: act only while writing, and mark the open object as holding content. A
    // name (and a string value) is taken up to its first NUL.
    void WriteBool(std::string_view name, const bool* value);
    void WriteChar(std::string_view name, const char* value);
    template <class T>
    void Write(std::string_view name, const T* value);  // short, unsigned char, unsigned short
    void WriteInt(std::string_view name, const int* value);
    void WriteUInt(std::string_view name, const unsigned int* value);
    void WriteInt64(std::string_view name, const int64_t* value);
    void WriteUInt64(std::string_view name, const uint64_t* value);
    // A value that is not finite reaches the file as 0.0, with a warning naming the member.
    void WriteFloat(std::string_view name, const float* value);
    void WriteDouble(std::string_view name, const double* value);
    void WriteString(std::string_view name, const std::string* value);
    void WriteIntArray(std::string_view name, const std::vector<int>* value);
    // An array of the bytes as signed 8-bit integers, as WriteIntArray writes them.
    void WriteByteArray(std::string_view name, std::span<const unsigned char> bytes);
    void WriteUnsupported(std::string_view name);  // prints "<name> is an error."

    // Raw appends to the current value: no writing test, no content mark.
    void AddStringMember(const char* name, const std::string& value);
    void AddCStringMember(const char* name, const char* value);
    void AddIntArrayMember(const char* name, const std::vector<int>& value);

    // Reads: act only while reading; a value of the wrong kind leaves the target unchanged
    // (ReadBool stores true exactly for JSON true, false for anything else) and is noted
    // (NoteWrongKind). ReadStringAlways reads also outside a load and notes nothing.
    void ReadBool(const Value& value, bool* target);
    void ReadInt(const Value& value, int* target);
    void ReadFloat(const Value& value, float* target);
    void ReadDouble(const Value& value, double* target);
    void ReadString(const Value& value, std::string* target);
    void ReadStringAlways(const Value& value, std::string* target);

    // What a read expected of a value it could not take, and what that left in its target.
    enum class Expected : uint8_t { Boolean, Integer, Number, String, Object, Array, Bytes };
    enum class Outcome : uint8_t { DefaultKept, ReadsFalse, ReadsZero, ReadsEmpty, ReadAsEmptyObject, Skipped };
    // Called by the reads only when the kind does not match, and only while reading. Once its
    // entities are read, a scene or prefab load names each value of their component records
    // noted this way in one warning; other values (an absent key's stand-in, another file's,
    // a section's) are passed over.
    [[gnu::cold]] void NoteWrongKind(const Value& value, Expected expected, Outcome outcome);

    // File operations --------------------------------------------------------------------
    // Each save writes a temporary file beside the target and renames it over the target;
    // false (with a message) when the file could not be written, the old file then untouched.
    // Each load reads and checks the whole file first; a file that cannot be read or does not
    // hold what the format allows prints a message naming the file and changes nothing.
    // text, when given, receives the scene's JSON text, also when the file could not be written.
    bool SaveScene(std::string* text = nullptr);
    // ParseSceneFile, then (only when it succeeded) ReadParsedScene.
    bool LoadScene();
    // Reads and checks the scene file at the path into the document; the World is not touched.
    bool ParseSceneFile();
    // ParseSceneFile with text standing for the file's contents; the path names it in messages.
    bool ParseSceneText(const std::string& text);
    // Empties the World and rebuilds it from the document ParseSceneFile accepted; false when
    // no accepted scene document is waiting.
    bool ReadParsedScene();
    bool SavePrefab(Entity root);
    // The new root, or NoEntity (-1) when the file yields none; a file that cannot be read,
    // breaks the format or needs more entities than are free creates nothing.
    Entity LoadPrefab();
    bool SaveObject(std::string path, Serialization::SerializarInterface* object);
    // False when the file cannot be opened for reading or is not a JSON object;
    // true otherwise, also when it holds no member named path.
    bool LoadObject(std::string path, Serialization::SerializarInterface* object);

    // The document. Every save and load except LoadObject starts a fresh document and releases
    // the memory of the previous one.
    Document& GetDocument() { return document; }
    const std::map<std::string, Serialization::SerializarInterface*>& Sections() const { return sections; }

private:
    Serializer();

    Document::AllocatorType& Allocator() { return document.GetAllocator(); }
    // A new empty document with a fresh pool; the cursor and the current value are cleared.
    void FreshDocument();
    void PushObjectLevel();
    void CloseObjectLevel();
    // A key for the document: the name up to its first NUL, copied into the pool.
    Value Key(std::string_view name);
    Value IntArray(std::span<const int> items);
    void AppendMember(std::string_view name, Value value);

    void WriteEntityTree(Entity entity);
    void ReadPrefabEntity(const Value& element, std::vector<std::pair<Entity, const Value*>>& children,
                          std::map<uint64_t, Entity>& oldToNew, std::vector<Entity>& newIds);
    // Entity tables shared by the scene and prefab readers: tag and active component word.
    void ReadTag(Entity entity, const Value& element);
    void ReadComponentActive(Entity entity, const Value& element);
    void WriteTag(Entity entity);
    // An entity element's member that names no component (not one of the element's own keys).
    [[gnu::cold]] void NoteUnknownComponent(const Value& record);
    // The warnings for the values noted since the document was read, in file order. `ids` are
    // a scene's entity ids; null reports a prefab, whose warnings are given once per scene.
    // The notes are dropped.
    void ReportReadProblems(const std::vector<Entity>* ids);

    Document document;
    std::string path;
    std::vector<Value> valueStack;
    std::vector<Value> arrayStack;
    std::vector<Value> keyStack;
    std::vector<bool> levelKinds;  // true for an array level
    bool openObjectEmpty = true;
    std::map<std::string, Serialization::SerializarInterface*> sections;
    // The open object the member writes add to, and its key; reads are handed their value instead.
    Value currentValue;
    Value currentKey;
    bool writing = false;
    bool reading = false;
    BKCS::World* world = nullptr;
    bool parsedScene = false;                // the document holds a scene ParseSceneFile accepted
    std::vector<Entity> parsedIds;           // the id of each of its entity elements
    const std::string* sceneText = nullptr;  // what ParseSceneFile reads instead of the file
    struct ReadProblem {
        const Value* value;  // compared only, never followed: it may be another document's
        Expected expected;
        Outcome outcome;
        bool unknownComponent;
    };
    std::vector<ReadProblem> readProblems;
    std::set<std::string> prefabWarnings;  // given since the scene was read
};
