// BK.Window, BK.Input, BK.Scene and BK.Video.
#include "scripting/MonoSystem.h"
#include "scripting/calls/CallFamilies.h"

namespace BK::Scripting::Calls {

namespace Input {

Bool GetKeyDown(int32_t key) {
    System::MonoSystem* host = System::MonoSystem::Current();
    return ToBool(host && host->GetKeyDown(key));
}

Bool GetKeyTriggered(int32_t key) {
    System::MonoSystem* host = System::MonoSystem::Current();
    return ToBool(host && host->GetKeyTriggered(key));
}

Bool GetKeyUp(int32_t key) {
    System::MonoSystem* host = System::MonoSystem::Current();
    return ToBool(host && host->GetKeyUp(key));
}

Bool GetKeyReleased(int32_t key) {
    System::MonoSystem* host = System::MonoSystem::Current();
    return ToBool(host && host->GetKeyReleased(key));
}

}  // namespace Input

void AddWindowInputCalls(std::vector<InternalCall>& table) {
    table.insert(table.end(), {
                                  BK_CALL(Input, GetKeyDown),
                                  BK_CALL(Input, GetKeyTriggered),
                                  BK_CALL(Input, GetKeyUp),
                                  BK_CALL(Input, GetKeyReleased),
                              });
}

}  // namespace BK::Scripting::Calls
