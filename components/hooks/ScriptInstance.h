// One live C# script object held by a script component: the pinned GC handle taken when the
// object was made, and the object itself (null when its creation failed). No dependencies.
#pragma once

#include <cstdint>

namespace BK::Scripting {

struct ScriptInstance {
    uint32_t gcHandle = 0;   // 0: no handle
    void* object = nullptr;  // the runtime's MonoObject
};

}  // namespace BK::Scripting
