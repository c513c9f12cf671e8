// Internal calls: the families' tables joined, and their registration with the runtime.
#include "scripting/InternalCalls.h"

#include <mono/metadata/loader.h>

#include <string>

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

namespace {

// The transform calls only read and write components: they never block, wait on another thread
// or call into scripts. They are registered raw, without the two GC state changes the runtime's
// wrapper makes around every other call (as much as the call's own work when a script moves its
// entity). A raw call never holds a collection up: the collector stops the threads by signal
// (MonoSystem::StartRuntime).
bool Raw(const std::string& name) {
    return name.starts_with("BK.Transform::");
}

}  // namespace

void RegisterInternalCalls() {
    for (const InternalCall& call : InternalCallTable()) {
        if (Raw(call.name))
            mono_dangerous_add_raw_internal_call(call.name.c_str(), call.function);
        else
            mono_add_internal_call(call.name.c_str(), call.function);
    }
}

}  // namespace BK::Scripting
