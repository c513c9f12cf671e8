// Explicit type names for registries, profiler records and files. GCC's typeid names are
// mangled, so every type that needs a name declares it once with BK_TYPE_NAME at global scope.
#pragma once

#include <cstdint>

namespace BK {

template <class T>
struct TypeNameOf;  // specialised by BK_TYPE_NAME; a missing name is a compile error

template <class T>
constexpr const char* TypeName() {
    return TypeNameOf<T>::value;
}

namespace Detail {
uint32_t NextTypeSlot();
}

// A dense process-wide number per type, handed out on first use; indexes flat per-type tables.
template <class T>
struct TypeSlot {
    static inline const uint32_t value = Detail::NextTypeSlot();
};

}  // namespace BK

#define BK_TYPE_NAME(T)                          \
    template <>                                  \
    struct BK::TypeNameOf<T> {                   \
        static constexpr const char* value = #T; \
    };
