// The one archive that records are walked with, for writing and for reading. A record kind lists
// its keys once, in file order, in a function template over the archive (a component's
// `template <class Archive> void Persist(Archive&)`, a board record's `Persist(Archive&, Record&)`);
// saving runs that function with a WriteArchive, loading with a ReadArchive, so a key is written
// and read under the same name and in the same place. An archive is Archive<Policy>: the write
// policy turns each operation into the serializer's member writes, the read policy into lookups
// in a JSON object under one of two sets of read rules:
//   ReadRules::SceneLoad   a component record of a scene or prefab: reads act only while the
//                          serializer reads a file, as its own reads do; Direct reads an absent
//                          key or one of another kind as false, 0 or ""; a value of another kind
//                          and an array element that is no object are noted (NoteWrongKind) for
//                          the load's warning
//   ReadRules::Standalone  a file its owner parses itself (a board file): reads act at any time;
//                          Direct leaves the value of an absent key or one of another kind (a
//                          present bool member reads true exactly when it is JSON true); nothing
//                          is noted
//
// Operations (the same on both sides):
//   Direct(key, value)             bool, int, int64_t, float or std::string through the
//                                  serializer's own member writes, read key by key (SceneLoad:
//                                  bool, int, float, string; Standalone: bool, int64_t, string);
//                                  true when the key held a value of the kind (always when
//                                  writing)
//   Value(key, value)              through the registry (Serialization::Serialize and
//                                  Deserialize): an absent key keeps the value, a value of
//                                  another kind changes what it cannot be read as
//   Index(key, value, count)       Value, but a value read outside [0, count) is refused
//   EntityId(key, id)              an entity id; a value read outside the entity table is refused
//   AssetPath(key, path, asset, request)
//                                  the path, refreshed from the asset in use before it is
//                                  written; after it is read the asset is requested again; a
//                                  path read that leaves the game folder is refused
//   SpritePath(key, path, sprite)  AssetPath for a UI sprite whose path may be empty: an empty
//                                  path draws the default image and stays empty
//   Array(key, items, element[, walk])
//                                  one array element per item, described once by
//                                  element(archive, index, item) over the element's own archive.
//                                  Writing: each item of the vector in turn; an element left
//                                  empty is dropped. Reading: with a vector, a new item per
//                                  element walked, kept when element returns true, the index
//                                  counting the items kept so far; with a std::span, the items
//                                  there are read in place, element k into item k, surplus
//                                  elements ignored. Walk::Records walks the elements that are
//                                  objects, Walk::Every every element (one that is no object
//                                  holds no member). True when the key held an array (always
//                                  when writing)
//   WholeArray(key, body)          an array whose elements the code it is handed to writes and
//                                  reads itself: body(archive) with the array open when writing
//                                  (Next closes an element), over the array when reading; true
//                                  when the key held an array (always when writing)
//   HasArray(key)                  whether Array(key, ...) would read (always when writing)
//   Writing                        true for the WriteArchive, for the few steps of one side
//   Source(), Member(key)          reading: the JSON value walked, and its member key or null
//
// Depends on components/detail/Persistence.h (the helpers), reflection/TypedSerialization.h,
// serialization/Serializer.h, ecs/Entity.h and platform/Log.h.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "components/detail/Persistence.h"
#include "ecs/Entity.h"
#include "platform/Log.h"
#include "reflection/TypedSerialization.h"
#include "serialization/Serializer.h"

namespace BK::Component {

enum class ReadRules : uint8_t { SceneLoad, Standalone };

// Which elements of an array Array reads.
enum class Walk : uint8_t { Records, Every };

// [SECTION] Policies ------------------------------------------------------------------------------

class WritePolicy {
public:
    static constexpr bool Writing = true;

    bool Direct(const char* key, const bool& value) {
        Serializer::Instance().WriteBool(key, &value);
        return true;
    }
    bool Direct(const char* key, const int& value) {
        Serializer::Instance().WriteInt(key, &value);
        return true;
    }
    bool Direct(const char* key, const int64_t& value) {
        Serializer::Instance().WriteInt64(key, &value);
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

    // Closes the array element written since the last call; an element left empty is dropped.
    void Next() { Serializer::Instance().NextArrayElement(); }
};

template <ReadRules Rules>
class ReadPolicy {
public:
    static constexpr bool Writing = false;

    // `object` is the record (or an element of one of its arrays); it need not be a JSON object.
    explicit ReadPolicy(const rapidjson::Value& object) : object(object) {}

    const rapidjson::Value& Source() const { return object; }
    const rapidjson::Value* Member(const char* key) const { return Detail::FindMember(object, key); }

    template <class T>
    bool Direct(const char* key, T& value) {
        if constexpr (Rules == ReadRules::SceneLoad)
            return DirectDuringLoad(key, value);
        else
            return DirectStandalone(key, value);
    }

    // The array under `key` when it is to be read, else null.
    const rapidjson::Value* FindArray(const char* key) const {
        if constexpr (Rules == ReadRules::SceneLoad) {
            Serializer& serializer = Serializer::Instance();
            if (!serializer.IsReading())
                return nullptr;
            const rapidjson::Value* member = Member(key);
            if (!member || member->IsArray())
                return member;
            serializer.NoteWrongKind(*member, Serializer::Expected::Array, Serializer::Outcome::DefaultKept);
            return nullptr;
        } else {
            const rapidjson::Value* member = Member(key);
            return member && member->IsArray() ? member : nullptr;
        }
    }

    // Whether an array element is a record Walk::Records reads.
    static bool IsRecord(const rapidjson::Value& element) {
        if (element.IsObject())
            return true;
        if constexpr (Rules == ReadRules::SceneLoad)
            Serializer::Instance().NoteWrongKind(element, Serializer::Expected::Object, Serializer::Outcome::Skipped);
        return false;
    }

private:
    // The value starts from zero, so an absent key or one of another kind leaves it zero. The
    // second is noted here, as read as zero; the read itself would note the default as kept.
    template <class T>
    bool DirectDuringLoad(const char* key, T& value) {
        static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                          std::is_same_v<T, std::string>,
                      "a scene record reads bool, int, float or std::string directly");
        Serializer& serializer = Serializer::Instance();
        if (!serializer.IsReading())
            return false;
        value = T();
        const rapidjson::Value* member = Member(key);
        if (!member)
            return false;
        if constexpr (std::is_same_v<T, bool>)
            return Take(*member, value, &Serializer::ReadBool, member->IsBool(), Serializer::Expected::Boolean,
                        Serializer::Outcome::ReadsFalse);
        else if constexpr (std::is_same_v<T, int>)
            return Take(*member, value, &Serializer::ReadInt, member->IsInt(), Serializer::Expected::Integer,
                        Serializer::Outcome::ReadsZero);
        else if constexpr (std::is_same_v<T, float>)
            return Take(*member, value, &Serializer::ReadFloat, member->IsNumber(), Serializer::Expected::Number,
                        Serializer::Outcome::ReadsZero);
        else
            return Take(*member, value, &Serializer::ReadString, member->IsString(), Serializer::Expected::String,
                        Serializer::Outcome::ReadsEmpty);
    }

    template <class T>
    static bool Take(const rapidjson::Value& member, T& value, void (Serializer::*read)(const rapidjson::Value&, T*),
                     bool ofKind, Serializer::Expected expected, Serializer::Outcome outcome) {
        Serializer& serializer = Serializer::Instance();
        if (!ofKind) {
            serializer.NoteWrongKind(member, expected, outcome);
            return false;
        }
        (serializer.*read)(member, &value);
        return true;
    }

    template <class T>
    bool DirectStandalone(const char* key, T& value) const {
        static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int64_t> || std::is_same_v<T, std::string>,
                      "a standalone file reads bool, int64_t or std::string directly");
        const rapidjson::Value* member = Member(key);
        if (!member)
            return false;
        if constexpr (std::is_same_v<T, bool>) {
            value = member->IsTrue();
            return member->IsBool();
        } else if constexpr (std::is_same_v<T, int64_t>) {
            if (!member->IsInt64())
                return false;
            value = member->GetInt64();
            return true;
        } else {
            if (!member->IsString())
                return false;
            value = member->GetString();  // up to the first NUL
            return true;
        }
    }

    const rapidjson::Value& object;
};

// [SECTION] Archive -------------------------------------------------------------------------------

template <class Policy>
class Archive : public Policy {
public:
    using Policy::Policy;
    using Policy::Writing;

    template <class T>
    bool Value(const char* key, T& value) {
        if constexpr (Writing) {
            Serialization::Serialize(key, &value);
            return true;
        } else {
            return Serialization::Deserialize(this->Source(), key, &value);
        }
    }

    template <class T>
    void Index(const char* key, T& value, std::type_identity_t<T> count) {
        if constexpr (Writing)
            Serialization::Serialize(key, &value);
        else
            Detail::DeserializeIndex<T>(this->Source(), key, &value, count);
    }

    void EntityId(const char* key, Entity& id) {
        if constexpr (Writing) {
            const uint64_t value = id;
            Serializer::Instance().WriteUInt64(key, &value);
        } else {
            Entity value = id;
            if (!Serialization::Deserialize(this->Source(), key, &value) || value == id)
                return;
            // The id reaches code that indexes the entity tables with it.
            if (value < MaxEntities)
                id = value;
            else
                Platform::Log(Platform::LogLevel::Warning, "\"%s\" %llu is not an entity id (0 to %zu); kept %llu.\n",
                              key, value, MaxEntities - 1, id);
        }
    }

    template <class A>
    void AssetPath(const char* key, std::string& path, A*& asset, A* (*request)(const char*)) {
        if constexpr (Writing) {
            Detail::RefreshPath(path, asset);
            Serialization::Serialize(key, &path);
        } else {
            // Read into a string kept for the thread's reads, then swapped in, so a read whose
            // buffers are large enough allocates nothing. It starts as the path unless a string
            // is read, which replaces it whole.
            thread_local std::string read;
            const rapidjson::Value* member = this->Member(key);
            Reflection::Base_Class* const strings = Reflection::ClassOf<std::string>();
            const bool replaced = member && member->IsString() && Serializer::Instance().IsReading() && strings;
            if (replaced && strings == Reflection::Derived_Class<std::string>::Instance &&
                strings->mode == Reflection::Mode::Leaf) {
                read.assign(member->GetString());  // the leaf read, without its calls: up to the first NUL
            } else {
                if (replaced)
                    read.clear();
                else
                    read = path;
                if (member && strings)
                    strings->Deserialize(*member, &read);
            }
            if (!Detail::StaysInGameFolder(key, read))
                return;  // the path and the asset in use stay
            path.swap(read);
            asset = request(path.c_str());
        }
    }

    void SpritePath(const char* key, std::string& path, Asset::Sprite*& sprite) {
        if constexpr (Writing) {
            if (!path.empty() || (sprite && sprite->path != Detail::DefaultTexturePath))
                Detail::RefreshPath(path, sprite);
            Serialization::Serialize(key, &path);
        } else {
            AssetPath(key, path, sprite, Detail::RequestSpriteOrDefault);
        }
    }

    template <class Items, class Element>
    bool Array(const char* key, Items& items, Element&& element, Walk walk = Walk::Records) {
        if constexpr (Writing) {
            Serializer& out = Serializer::Instance();
            out.BeginArray(key);
            for (std::size_t i = 0; i < items.size(); ++i) {
                element(*this, i, items[i]);
                out.NextArrayElement();
            }
            out.EndArray();
            return true;
        } else {
            const rapidjson::Value* array = this->FindArray(key);
            if (!array)
                return false;
            constexpr bool inPlace = !requires {
                items.push_back(items[0]);
            };
            if constexpr (!inPlace)
                items.reserve(items.size() + array->Size());
            std::size_t next = 0;  // in place: the item the next element reads into
            for (const rapidjson::Value& entry : array->GetArray()) {
                if (walk == Walk::Records && !Policy::IsRecord(entry))
                    continue;
                Archive archive(entry);
                if constexpr (inPlace) {
                    if (next == items.size())
                        break;
                    element(archive, next, items[next]);
                    ++next;
                } else {
                    typename Items::value_type item;
                    if (element(archive, items.size(), item))
                        items.push_back(std::move(item));
                }
            }
            return true;
        }
    }

    template <class Body>
    bool WholeArray(const char* key, Body&& body) {
        if constexpr (Writing) {
            Serializer::Instance().BeginArray(key);
            body(*this);
            Serializer::Instance().EndArray();
            return true;
        } else {
            const rapidjson::Value* array = this->FindArray(key);
            if (!array)
                return false;
            Archive archive(*array);
            body(archive);
            return true;
        }
    }

    bool HasArray(const char* key) const {
        if constexpr (Writing)
            return true;
        else
            return this->FindArray(key) != nullptr;
    }
};

using WriteArchive = Archive<WritePolicy>;
// A component record of a scene or prefab.
using ReadArchive = Archive<ReadPolicy<ReadRules::SceneLoad>>;

}  // namespace BK::Component
