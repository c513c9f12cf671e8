// Entity ids, signatures and the fixed table size shared by the whole entity-component-system core.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace BKCS {

using Entity = unsigned long long;
constexpr Entity NoEntity = ~0ull;  // "no entity", also the parent of a root
constexpr std::size_t MaxEntities = 5000;

using ComponentType = uint8_t;
constexpr std::size_t MaxComponents = 32;
using Signature = std::bitset<MaxComponents>;

inline bool InRange(Entity entity) {
    return entity < MaxEntities;
}

}  // namespace BKCS

using BKCS::ComponentType;
using BKCS::Entity;
using BKCS::MaxEntities;
using BKCS::NoEntity;
using BKCS::Signature;
