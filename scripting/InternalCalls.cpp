// Internal calls: the families' tables joined, and their registration with the runtime.
#include "scripting/InternalCalls.h"

#include <mono/metadata/loader.h>

#include "scripting/calls/CallFamilies.h"

namespace BK::Scripting {

const std::vector<InternalCall>& InternalCallTable() {
    static const std::vector<InternalCall> table = [] {
        std::vector<InternalCall> entries;
#define BK_ADD_FAMILY(Family) Calls::Add##Family##Calls(entries);
        BK_CALL_FAMILIES(BK_ADD_FAMILY)
#undef BK_ADD_FAMILY
        return entries;
    }();
    return table;
}

void RegisterInternalCalls() {
    for (const InternalCall& call : InternalCallTable())
        mono_add_internal_call(call.name.c_str(), call.function);
}

}  // namespace BK::Scripting
