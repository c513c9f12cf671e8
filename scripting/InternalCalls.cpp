// Internal calls: the table's bodies and its registration with the runtime.
#include "scripting/InternalCalls.h"

#include <mono/metadata/loader.h>

#include "scripting/MonoSystem.h"

namespace BK::Scripting {

using System::MonoSystem;

namespace Calls {

unsigned char GetKeyDown(int key) {
    MonoSystem* host = MonoSystem::Current();
    return host && host->GetKeyDown(key);
}

unsigned char GetKeyTriggered(int key) {
    MonoSystem* host = MonoSystem::Current();
    return host && host->GetKeyTriggered(key);
}

unsigned char GetKeyUp(int key) {
    MonoSystem* host = MonoSystem::Current();
    return host && host->GetKeyUp(key);
}

unsigned char GetKeyReleased(int key) {
    MonoSystem* host = MonoSystem::Current();
    return host && host->GetKeyReleased(key);
}

}  // namespace Calls

namespace {

#define BK_INTERNAL_CALL_ENTRY(name, function) InternalCall{name, reinterpret_cast<const void*>(&function)},
const InternalCall table[] = {BK_INTERNAL_CALLS(BK_INTERNAL_CALL_ENTRY)};
#undef BK_INTERNAL_CALL_ENTRY

}  // namespace

const InternalCall* InternalCallTable(std::size_t& count) {
    count = sizeof(table) / sizeof(table[0]);
    return table;
}

void RegisterInternalCalls() {
    for (const InternalCall& call : table)
        mono_add_internal_call(call.name, call.function);
}

}  // namespace BK::Scripting
