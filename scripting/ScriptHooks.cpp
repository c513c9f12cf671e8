// The process-wide script runtime hooks.
#include "scripting/ScriptHooks.h"

namespace BK::Scripting {

ScriptHooks& GetScriptHooks() {
    static ScriptHooks hooks;
    return hooks;
}

}  // namespace BK::Scripting
