// The process-wide script runtime hooks.
#include "components/hooks/ScriptHooks.h"

namespace BK::Scripting {

ScriptHooks& GetScriptHooks() {
    static ScriptHooks hooks;
    return hooks;
}

}  // namespace BK::Scripting
