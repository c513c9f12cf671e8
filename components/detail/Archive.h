// The two archives a self-persisting component's record is walked with. Each component lists
// its keys once, in file order, in `template <class Archive> void Persist(Archive&)`; its
// Serialize walks that list with a WriteArchive, its Deserialize with a ReadArchive, so a key
// is written and read under the same name and in the same place.
//
// Operations (the same on both archives):
//   Value(key, value)                  through the registry (Serialization::Serialize and
//                                      Deserialize): an absent key keeps the value, a value of
//                                      another kind changes what it cannot be read as
//   Direct(key, value)                 bool, int, float or std::string through the serializer's
//                                      own member calls, read key by key: an absent key or one
//                                      of another kind reads as false, 0 or ""; true when the
//                                      key held a value of the kind (always when writing)
//   Index(key, value, count)           Value, but a value read outside [0, count) is refused
//   EntityId(key, id)                  an entity id; a value read outside the entity table is
//                                      refused
//   AssetPath(key, path, asset, request)
//                                      the path, refreshed from the asset in use before it is
//                                      written; after it is read the asset is requested again;
//                                      a path read that leaves the game folder is refused
//   SpritePath(key, path, sprite)      AssetPath for a UI sprite whose path may be empty: an
//                                      empty path draws the default image and stays empty
//   Array(key, write, read)            writing: write(WriteArchive&) between BeginArray and
//                                      EndArray, calling Next() after each element; reading:
//                                      read(array) when the key holds an array; true when it
//                                      did (always when writing)
//   HasArray(key)                      whether Array(key, ...) would read (always when writing)
//   Writing                            true for the WriteArchive, for the few steps of one side
//
// Reads of Direct, EntityId, Array and HasArray act only while the serializer reads a file, as
// the serializer's own reads do. Depends on components/detail/Persistence.h (the helpers),
// reflection/TypedSerialization.h, serialization/Serializer.h, ecs/Entity.h and platform/Log.h.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "components/detail/Persistence.h"
#include "ecs/Entity.h"
#include "platform/Log.h"
#include "reflection/TypedSerialization.h"
#include "serialization/Serializer.h"

namespace BK::Component::Detail {

class WriteArchive {
public:
    static constexpr bool Writing = true;

    template <class T>
    bool Value(const char* key, const T& value) {
        Serialization::Serialize(key, &value);
        return true;
    }

    bool Direct(const char* key, const bool& value) {
        Serializer::Instance().WriteBool(key, &value);
        return true;
    }
    bool Direct(const char* key, const int& value) {
        Serializer::Instance().WriteInt(key, &value);
        return true;
    }
    bool Direct(const char* key, const float& value) {
        Serializer::Instance().WriteFloat(key, &value);
        return true;
    }
    bool Direct(const char* key, const std::string& value) {
        Serializer::Instance().WriteString(key, &value);
        return true;
    }

    template <class T>
    void Index(const char* key, const T& value, std::type_identity_t<T>) {
        Serialization::Serialize(key, &value);
    }

    void EntityId(const char* key, Entity id) {
        const uint64_t value = id;
        Serializer::Instance().WriteUInt64(key, &value);
    }

    template <class A>
    void AssetPath(const char* key, std::string& path, A* asset, A* (*)(const char*)) {
        RefreshPath(path, asset);
        Serialization::Serialize(key, &path);
    }

    void SpritePath(const char* key, std::string& path, Asset::Sprite* sprite) {
        if (!path.empty() || (sprite && sprite->path != DefaultTexturePath))
            RefreshPath(path, sprite);
        Serialization::Serialize(key, &path);
    }

    template <class Write, class Read>
    bool Array(const char* key, Write&& write, Read&&) {
        Serializer::Instance().BeginArray(key);
        write(*this);
        Serializer::Instance().EndArray();
        return true;
    }

    bool HasArray(const char*) const { return true; }

    // Closes the array element written since the last call; an element left empty is dropped.
    void Next() { Serializer::Instance().NextArrayElement(); }
};

class ReadArchive {
public:
    static constexpr bool Writing = false;

    // `object` is the record (or an element of one of its arrays); it need not be a JSON object.
    explicit ReadArchive(const rapidjson::Value& object) : object(object) {}

    template <class T>
    bool Value(const char* key, T& value) {
        return Serialization::Deserialize(object, key, &value);
    }

    bool Direct(const char* key, bool& value) {
        return ReadDirect(key, value, &Serializer::ReadBool, &rapidjson::Value::IsBool, Serializer::Expected::Boolean,
                          Serializer::Outcome::ReadsFalse);
    }
    bool Direct(const char* key, int& value) {
        return ReadDirect(key, value, &Serializer::ReadInt, &rapidjson::Value::IsInt, Serializer::Expected::Integer,
                          Serializer::Outcome::ReadsZero);
    }
    bool Direct(const char* key, float& value) {
        return ReadDirect(key, value, &Serializer::ReadFloat, &rapidjson::Value::IsNumber, Serializer::Expected::Number,
                          Serializer::Outcome::ReadsZero);
    }
    bool Direct(const char* key, std::string& value) {
        return ReadDirect(key, value, &Serializer::ReadString, &rapidjson::Value::IsString,
                          Serializer::Expected::String, Serializer::Outcome::ReadsEmpty);
    }

    template <class T>
    void Index(const char* key, T& value, std::type_identity_t<T> count) {
        DeserializeIndex<T>(object, key, &value, count);
    }

    void EntityId(const char* key, Entity& id) {
        Entity value = id;
        if (!Serialization::Deserialize(object, key, &value) || value == id)
            return;
        // The id reaches code that indexes the entity tables with it.
        if (value < MaxEntities)
            id = value;
        else
            Platform::Log(Platform::LogLevel::Warning, "\"%s\" %llu is not an entity id (0 to %zu); kept %llu.\n", key,
                          value, MaxEntities - 1, id);
    }

    template <class A>
    void AssetPath(const char* key, std::string& path, A*& asset, A* (*request)(const char*)) {
        std::string read = path;
        Serialization::Deserialize(object, key, &read);
        if (!StaysInGameFolder(key, read))
            return;  // the path and the asset in use stay
        path = std::move(read);
        asset = request(path.c_str());
    }

    void SpritePath(const char* key, std::string& path, Asset::Sprite*& sprite) {
        AssetPath(key, path, sprite, RequestSpriteOrDefault);
    }

    template <class Write, class Read>
    bool Array(const char* key, Write&&, Read&& read) {
        const rapidjson::Value* array = FindReadableArray(key);
        if (!array)
            return false;
        read(*array);
        return true;
    }

    bool HasArray(const char* key) const { return FindReadableArray(key) != nullptr; }

private:
    // The value starts from zero, so an absent key or one of another kind leaves it zero. The
    // second is noted here, as read as zero; the read itself would note the default as kept.
    template <class T>
    bool ReadDirect(const char* key, T& value, void (Serializer::*read)(const rapidjson::Value&, T*),
                    bool (rapidjson::Value::*isKind)() const, Serializer::Expected expected,
                    Serializer::Outcome outcome) {
        Serializer& serializer = Serializer::Instance();
        if (!serializer.IsReading())
            return false;
        value = T();
        const rapidjson::Value* member = FindMember(object, key);
        if (!member)
            return false;
        if (!(member->*isKind)()) {
            serializer.NoteWrongKind(*member, expected, outcome);
            return false;
        }
        (serializer.*read)(*member, &value);
        return true;
    }

    const rapidjson::Value* FindReadableArray(const char* key) const {
        Serializer& serializer = Serializer::Instance();
        if (!serializer.IsReading())
            return nullptr;
        const rapidjson::Value* member = FindMember(object, key);
        if (!member || member->IsArray())
            return member;
        serializer.NoteWrongKind(*member, Serializer::Expected::Array, Serializer::Outcome::DefaultKept);
        return nullptr;
    }

    const rapidjson::Value& object;
};

}  // namespace BK::Component::Detail
