// A stable 64-bit hash of a string's bytes (no per-run seed) for board method names; distinct from
// the audio clips' HashString. MurmurHash3's constants over 8-byte blocks with 64-bit arithmetic.
#pragma once

#include <cstdint>
#include <string>

namespace BK {

uint64_t HashName(const std::string& text);

}  // namespace BK
