// The two archives a board file's records are walked with, shaped like the component archives
// (components/detail/Archive.h): each record kind lists its keys once, in file order, in
// `template <class Archive> void Persist(Archive&, Record&)`; Blackboard::Serialize walks the
// lists with a BoardWriteArchive, Blackboard::Deserialize with a BoardReadArchive, so a key is
// written and read under the same name and in the same place.
//
// Unlike the component archives, reading does not wait for the serializer's reading state (the
// board manager parses board files itself), integers are 64-bit (the loader bounds the stored
// ids) and a member that is absent or of another kind leaves the record's value as it is.
//
// Operations (the same on both archives):
//   Direct(key, value)          bool, int64_t or std::string through the serializer's member
//                               writes; reading: a present bool member is true exactly when it
//                               is JSON true, an integer or a string is taken from a member of
//                               its kind; true when the member was of the kind (always when
//                               writing)
//   Variable(key, value)        a variable's value: written from its cell by the cell's type
//                               (VariableIO.h), nothing without a cell; reading keeps the member
//                               as it is, whatever its kind (null when absent)
//   Array(key, items, element)  writing: one array element per item, element(archive, index,
//                               item) writing its members; reading: a new item per object
//                               element, read by element(archive, index, item) and kept when that
//                               returns true, the index counting the items kept so far; true
//                               when the key held an array (always when writing)
//
// Depends on RapidJSON, serialization/Serializer.h and visual_scripting/VariableIO.h.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "serialization/Serializer.h"
#include "visual_scripting/VariableIO.h"

namespace BK::VisualScripting {

// A variable's value in a record: the cell it is written from, or the member it was read as.
struct VariableValue {
    const TypeObject* cell = nullptr;
    const rapidjson::Value* stored = nullptr;
};

class BoardWriteArchive {
public:
    bool Direct(const char* key, const bool& value) {
        Serializer::Instance().WriteBool(key, &value);
        return true;
    }
    bool Direct(const char* key, const int64_t& value) {
        Serializer::Instance().WriteInt64(key, &value);
        return true;
    }
    bool Direct(const char* key, const std::string& value) {
        Serializer::Instance().WriteString(key, &value);
        return true;
    }

    bool Variable(const char* key, const VariableValue& value) {
        if (value.cell)
            WriteVariableValue(key, *value.cell);
        return true;
    }

    template <class Item, class Element>
    bool Array(const char* key, std::vector<Item>& items, Element&& element) {
        Serializer& out = Serializer::Instance();
        out.BeginArray(key);
        for (std::size_t i = 0; i < items.size(); ++i) {
            element(*this, i, items[i]);
            out.NextArrayElement();
        }
        out.EndArray();
        return true;
    }
};

class BoardReadArchive {
public:
    // `object` is the record (or an element of one of its arrays).
    explicit BoardReadArchive(const rapidjson::Value& object) : object(object) {}

    bool Direct(const char* key, bool& value) {
        const rapidjson::Value* member = Find(key);
        if (!member)
            return false;
        value = member->IsTrue();
        return member->IsBool();
    }
    bool Direct(const char* key, int64_t& value) {
        const rapidjson::Value* member = Find(key);
        if (!member || !member->IsInt64())
            return false;
        value = member->GetInt64();
        return true;
    }
    bool Direct(const char* key, std::string& value) {
        const rapidjson::Value* member = Find(key);
        if (!member || !member->IsString())
            return false;
        value = member->GetString();  // up to the first NUL
        return true;
    }

    bool Variable(const char* key, VariableValue& value) {
        value.stored = Find(key);
        return value.stored != nullptr;
    }

    template <class Item, class Element>
    bool Array(const char* key, std::vector<Item>& items, Element&& element) {
        const rapidjson::Value* array = Find(key);
        if (!array || !array->IsArray())
            return false;
        items.reserve(items.size() + array->Size());
        for (const rapidjson::Value& entry : array->GetArray()) {
            if (!entry.IsObject())
                continue;
            BoardReadArchive archive(entry);
            Item item;
            if (element(archive, items.size(), item))
                items.push_back(std::move(item));
        }
        return true;
    }

private:
    const rapidjson::Value* Find(const char* key) const {
        if (!object.IsObject())
            return nullptr;
        const auto found = object.FindMember(key);
        return found == object.MemberEnd() ? nullptr : &found->value;
    }

    const rapidjson::Value& object;
};

}  // namespace BK::VisualScripting
