// HashString: a 64-bit hash of a string's bytes (MurmurHash64A mixing over 8-byte blocks), the
// key of the audio system's clip records. No dependencies.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace BK {

inline uint64_t HashString(const std::string& text) {
    constexpr uint64_t multiplier = 0xc6a4a7935bd1e995ull;
    constexpr int shift = 47;
    const size_t length = text.size();
    uint64_t hash = 0x8445d61a4e774912ull ^ (length * multiplier);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(text.data());
    const size_t blocks = length / 8;
    for (size_t i = 0; i < blocks; ++i) {
        uint64_t k = 0;
        std::memcpy(&k, data + i * 8, 8);
        k *= multiplier;
        k ^= k >> shift;
        k *= multiplier;
        hash ^= k;
        hash *= multiplier;
    }
    const unsigned char* tail = data + blocks * 8;
    uint64_t rest = 0;
    for (size_t i = length & 7; i > 0; --i)
        rest = (rest << 8) | tail[i - 1];
    if (length & 7) {
        hash ^= rest;
        hash *= multiplier;
    }
    hash ^= hash >> shift;
    hash *= multiplier;
    hash ^= hash >> shift;
    return hash;
}

}  // namespace BK
