// The internal calls: the C# methods of namespace BK without a C# body and the engine functions
// behind them. One table (BK_INTERNAL_CALLS) is the source of truth; the registration walks it
// and a test checks it against the declarations in the script project's BraskEngine.cs.
// Depends on scripting/MonoSystem.h.
#pragma once

#include <cstddef>

// CALL(runtime name, engine function): the name is "BK." + class + "::" + method.
#define BK_INTERNAL_CALLS(CALL)                                              \
    CALL("BK.Input::GetKeyDown", BK::Scripting::Calls::GetKeyDown)           \
    CALL("BK.Input::GetKeyTriggered", BK::Scripting::Calls::GetKeyTriggered) \
    CALL("BK.Input::GetKeyUp", BK::Scripting::Calls::GetKeyUp)               \
    CALL("BK.Input::GetKeyReleased", BK::Scripting::Calls::GetKeyReleased)

namespace BK::Scripting {

namespace Calls {
// C# bool is one byte across the boundary.
unsigned char GetKeyDown(int key);
unsigned char GetKeyTriggered(int key);
unsigned char GetKeyUp(int key);
unsigned char GetKeyReleased(int key);
}  // namespace Calls

struct InternalCall {
    const char* name;
    const void* function;
};

// Every entry of the table, in its order.
const InternalCall* InternalCallTable(std::size_t& count);
// Hands the runtime the whole table; run after every load of the script assembly.
void RegisterInternalCalls();

}  // namespace BK::Scripting
