// Internal calls: the families' tables joined, and their registration with the runtime.
#include "scripting/InternalCalls.h"

#include <mono/metadata/loader.h>

#include "scripting/calls/CallFamilies.h"

namespace BK::Scripting {

const std::vector<InternalCall>& InternalCallTable() {
    static const std::vector<InternalCall> table = [] {
        std::vector<InternalCall> entries;
        for (auto* add : {Calls::AddBehaviourCalls, Calls::AddWindowInputCalls, Calls::AddRenderingCalls,
                          Calls::AddPhysicsAudioCalls, Calls::AddTimeTransformMathCalls, Calls::AddWidgetCalls})
            add(entries);
        return entries;
    }();
    return table;
}

void RegisterInternalCalls() {
    for (const InternalCall& call : InternalCallTable())
        mono_add_internal_call(call.name.c_str(), call.function);
}

}  // namespace BK::Scripting
