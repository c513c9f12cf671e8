// The archive a board file's records are walked with: the one archive of components/Archive.h,
// reading under its standalone rules (the board manager parses board files itself, so reads do
// not wait for the serializer's reading state; integers are 64-bit, the loader bounds the stored
// ids; a member that is absent or of another kind leaves the record's value as it is). Each
// record kind lists its keys once, in file order, in `template <class Archive> void
// Persist(Archive&, Record&)`; Blackboard::Serialize walks the lists with a BoardWriteArchive,
// Blackboard::Deserialize with a BoardReadArchive.
//
// Beside the archive's operations, a record holds a variable's value:
//   PersistVariable(archive, key, value)
//                               written from its cell by the cell's type (VariableIO.h), nothing
//                               without a cell; reading keeps the member as it is, whatever its
//                               kind (null when absent); true when the member was there (always
//                               when writing)
//
// Depends on components/Archive.h and visual_scripting/VariableIO.h.
#pragma once

#include <rapidjson/document.h>

#include "components/Archive.h"
#include "visual_scripting/VariableIO.h"

namespace BK::VisualScripting {

using BoardWriteArchive = Component::WriteArchive;
using BoardReadArchive = Component::Archive<Component::ReadPolicy<Component::ReadRules::Standalone>>;

// A variable's value in a record: the cell it is written from, or the member it was read as.
struct VariableValue {
    const TypeObject* cell = nullptr;
    const rapidjson::Value* stored = nullptr;
};

template <class Archive>
bool PersistVariable(Archive& archive, const char* key, VariableValue& value) {
    if constexpr (Archive::Writing) {
        if (value.cell)
            WriteVariableValue(key, *value.cell);
        return true;
    } else {
        value.stored = archive.Member(key);
        return value.stored != nullptr;
    }
}

}  // namespace BK::VisualScripting
