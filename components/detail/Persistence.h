// Helpers of the archive (components/Archive.h) and of the component records it
// walks: member lookup that checks the JSON kind, the path refresh before writing, the check that
// a path read stays in the game folder, range-checked index reads, and the replay
// of kept JSON (script variables and board records read while no runtime or board manager
// could take them) back through the serializer's member writes.
// Depends on RapidJSON, components/detail/AssetRequests.h, platform/Log.h, platform/Path.h,
// reflection/TypedSerialization.h and serialization/Serializer.h.
#pragma once

#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "components/detail/AssetRequests.h"
#include "platform/Log.h"
#include "platform/Path.h"
#include "reflection/TypedSerialization.h"
#include "serialization/Serializer.h"

namespace BK::Component::Detail {

// object[key], or null when object is no JSON object or has no such member.
inline const rapidjson::Value* FindMember(const rapidjson::Value& object, const char* key) {
    return object.IsObject() ? Serialization::FindMember(object, key) : nullptr;
}

// object[key] when it is an array, else null.
inline const rapidjson::Value* FindArray(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* member = FindMember(object, key);
    return member && member->IsArray() ? member : nullptr;
}

// The string object[key], or `fallback` when absent or not a string.
inline std::string StringMember(const rapidjson::Value& object, const char* key, const char* fallback = "") {
    const rapidjson::Value* member = FindMember(object, key);
    return member && member->IsString() ? std::string(member->GetString()) : std::string(fallback);
}

// The path stored in the asset a path field refers to, so the file names the asset in use.
template <class Asset>
void RefreshPath(std::string& path, const Asset* asset) {
    if (asset)
        path = asset->path;
}

// Whether a path read from a file may be used: it must stay inside the game folder. Otherwise one
// line names the key and the path, and the caller keeps what it had.
inline bool StaysInGameFolder(const char* key, const std::string& path) {
    // A scene's records name the same few paths again and again, and the check is lexical, so
    // the paths that passed last are kept, by their last eight bytes, and pass again at a compare.
    thread_local std::array<std::string, 16> passed;
    std::string* kept = nullptr;
    if (path.size() >= 8) {
        uint64_t tail;
        std::memcpy(&tail, path.data() + path.size() - 8, 8);
        kept = &passed[(tail * 0x9E3779B97F4A7C15u) >> 60];
        if (*kept == path)
            return true;
    }
    if (Platform::StaysInside(path)) {
        if (kept)
            *kept = path;
        return true;
    }
    Platform::Log(Platform::LogLevel::Error, "\"%s\" \"%s\" leaves the game folder; it is not read.\n", key,
                  path.c_str());
    return false;
}

// The sprite for a path read from a file. An empty path keeps the default image that a new
// component shows, so an image, button or checkbox read without its paths looks as it did.
inline Asset::Sprite* RequestSpriteOrDefault(const char* path) {
    return RequestSprite(*path ? path : DefaultTexturePath);
}

// Reads object[key] like Serialization::Deserialize<T>, but a value outside [0, count) is
// refused: the target keeps its value and one line names the key.
template <class T>
void DeserializeIndex(const rapidjson::Value& object, const char* key, T* target, T count) {
    T value = *target;
    if (!Serialization::Deserialize<T>(object, key, &value) || value == *target)
        return;
    bool negative = false;
    if constexpr (std::is_signed_v<T>)
        negative = value < 0;
    if (negative || value >= count) {
        Platform::Log(Platform::LogLevel::Warning, "\"%s\" %lld is out of range (0 to %lld); kept %lld.\n", key,
                      static_cast<long long>(value), static_cast<long long>(count) - 1,
                      static_cast<long long>(*target));
        return;
    }
    *target = value;
}

// Writes the members of a kept JSON object into the serializer's open object, each in the
// form it was read in: strings, booleans, integers (by their kind), doubles, arrays of
// integers, nested objects and arrays of objects. Other values (null, mixed arrays) are not
// produced by the engine's formats and are skipped.
inline void ReplayMembers(const rapidjson::Value& object);

inline bool IsIntegerArray(const rapidjson::Value& array) {
    for (const rapidjson::Value& item : array.GetArray()) {
        if (!item.IsInt())
            return false;
    }
    return true;
}

inline void ReplayMember(const std::string& name, const rapidjson::Value& value) {
    Serializer& serializer = Serializer::Instance();
    if (value.IsString()) {
        const std::string text(value.GetString(), value.GetStringLength());
        serializer.WriteString(name, &text);
    } else if (value.IsBool()) {
        const bool flag = value.IsTrue();
        serializer.WriteBool(name, &flag);
    } else if (value.IsInt()) {
        const int number = value.GetInt();
        serializer.WriteInt(name, &number);
    } else if (value.IsUint()) {
        const unsigned number = value.GetUint();
        serializer.WriteUInt(name, &number);
    } else if (value.IsInt64()) {
        const int64_t number = value.GetInt64();
        serializer.WriteInt64(name, &number);
    } else if (value.IsUint64()) {
        const uint64_t number = value.GetUint64();
        serializer.WriteUInt64(name, &number);
    } else if (value.IsDouble()) {
        const double number = value.GetDouble();
        serializer.WriteDouble(name, &number);
    } else if (value.IsObject()) {
        serializer.BeginObject(name);
        ReplayMembers(value);
        serializer.EndObject();
    } else if (value.IsArray() && IsIntegerArray(value)) {
        std::vector<int> items;
        items.reserve(value.Size());
        for (const rapidjson::Value& item : value.GetArray())
            items.push_back(item.GetInt());
        serializer.WriteIntArray(name, &items);
    } else if (value.IsArray()) {
        serializer.BeginArray(name);
        for (const rapidjson::Value& element : value.GetArray()) {
            if (!element.IsObject())
                continue;
            ReplayMembers(element);
            serializer.NextArrayElement();
        }
        serializer.EndArray();
    }
}

inline void ReplayMembers(const rapidjson::Value& object) {
    if (!object.IsObject())
        return;
    for (const auto& member : object.GetObject())
        ReplayMember(std::string(member.name.GetString(), member.name.GetStringLength()), member.value);
}

}  // namespace BK::Component::Detail
