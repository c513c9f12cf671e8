// The string hash. Tail bytes are read as signed and sign-extended, so a byte of 0x80 or above
// hides the tail bytes after it; stored ids depend on exactly this.
#include "visual_scripting/HashName.h"

#include <cstring>

namespace BK {

namespace {
constexpr uint64_t RotateLeft(uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}
constexpr uint64_t c1 = 0xcc9e2d51ull;
constexpr uint64_t c2 = 0x1b873593ull;
}  // namespace

uint64_t HashName(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    uint64_t h = 0;
    const std::size_t blocks = length / 8;
    for (std::size_t i = 0; i < blocks; ++i) {
        uint64_t k = 0;
        for (int b = 7; b >= 0; --b)
            k = (k << 8) | bytes[i * 8 + static_cast<std::size_t>(b)];
        k *= c1;
        k = RotateLeft(k, 31);
        k *= c2;
        h ^= k;
        h = RotateLeft(h, 29);
        h = h * 5 + 0xe6546b64ull;
    }
    const std::size_t rest = length % 8;
    if (rest != 0) {
        uint64_t t = 0;
        for (std::size_t i = rest; i-- > 0;) {
            const auto b = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(bytes[blocks * 8 + i])));
            t = (t << 8) | b;
        }
        uint64_t k = t * c1;
        k = RotateLeft(k, 31);
        k *= c2;
        h ^= k;
    }
    h ^= static_cast<uint64_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6bull;
    h ^= h >> 13;
    h *= 0xc2b2ae35ull;
    h ^= h >> 16;
    return h;
}

}  // namespace BK
