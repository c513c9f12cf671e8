// Type ids and name normalisation of the reflection registry. A type id is the 32-bit FNV-1a
// hash of a type's normalised name (the text after the last ':' in lower case); each byte is
// sign-extended before the XOR, which matches standard FNV-1a for ASCII names. The hash skips
// the qualifiers and lower-cases as it goes, so any spelling of a name gives the same id, at
// start-up from a string or at compile time from a literal. No dependencies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Reflection {

using TypeId = int32_t;

constexpr TypeId TypeIdOf(std::string_view name) {
    std::size_t colons = 0;
    for (const char c : name)
        colons += c == ':';
    uint32_t hash = 0x811c9dc5u;
    for (const char c : name) {
        if (colons > 0) {
            colons -= c == ':';
            continue;
        }
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
        const int32_t extended = static_cast<signed char>(lower);
        hash = (hash ^ static_cast<uint32_t>(extended)) * 0x01000193u;
    }
    return static_cast<TypeId>(hash);
}

// In place: drops everything up to and including the last ':', then lower-cases A to Z.
void NormalizeTypeName(std::string& name);

}  // namespace Reflection
