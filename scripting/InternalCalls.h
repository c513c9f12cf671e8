// The internal calls: the C# methods of namespace BK without a C# body and the engine functions
// behind them. Each class family keeps its rows beside its bodies (scripting/calls/<Family>.def,
// one row per call: name, function, C# signature); the C# declarations are written from the same
// rows at build time (tools/make_script_api). The registration walks every family, and a test
// checks the set against the internal-call methods of the compiled script assembly.
// Depends on scripting/calls/CallSupport.h.
#pragma once

#include <vector>

#include "scripting/calls/CallSupport.h"

namespace BK::Scripting {

using Calls::InternalCall;

// Every entry, each name and each function once.
const std::vector<InternalCall>& InternalCallTable();
// Hands the runtime the whole table; run after every load of the script assembly.
void RegisterInternalCalls();

}  // namespace BK::Scripting
