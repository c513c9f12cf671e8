// A stable 64-bit hash of a string's bytes (no per-run seed): audio clip ids and board method
// names. MurmurHash3's constants over 8-byte blocks with 64-bit arithmetic; not MurmurHash3.
#pragma once

#include <cstdint>
#include <string>

namespace BK {

uint64_t HashString(const std::string& text);

}  // namespace BK
