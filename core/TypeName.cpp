// Process-wide counter behind BK::TypeSlot.
#include "core/TypeName.h"

namespace BK::Detail {

uint32_t NextTypeSlot() {
    static uint32_t next = 0;
    return next++;
}

}  // namespace BK::Detail
