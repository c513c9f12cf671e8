// BK.BKMath's pure functions (vectors, scalars, random numbers, matrices, quaternions), the part
// of the time, transform and math family that touches no engine state. The entity directions
// and the physics casts are in TimeTransformMathCalls.cpp.
// Depends on scripting/calls/CallRows.h.
#pragma once

#include <vector>

#include "scripting/calls/CallRows.h"

namespace BK::Scripting::Calls {

void AddMathCalls(std::vector<InternalCall>& table);

}  // namespace BK::Scripting::Calls
