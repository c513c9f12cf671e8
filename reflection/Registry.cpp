// The process-wide registry and name normalisation (the same normalisation the component
// arrays apply, ecs/ComponentIO.h).
#include "reflection/Registry.h"

#include <algorithm>

namespace Reflection {

void NormalizeTypeName(std::string& name) {
    // In place, with the same result as BKCS::NormaliseTypeName: lookups run for every value
    // a scene writes or reads, so no new string is made.
    const auto colon = name.find_last_of(':');
    if (colon != std::string::npos)
        name.erase(0, colon + 1);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

Base_Class* Registry::GetClass(std::string_view name) {
    // The component arrays ask with names already normalised, for every component a scene
    // writes or reads: those are looked up as they are.
    const bool normalised =
        std::none_of(name.begin(), name.end(), [](char c) { return c == ':' || (c >= 'A' && c <= 'Z'); });
    const auto found = normalised ? byName.find(name) : byName.find([&] {
        std::string copy(name);
        NormalizeTypeName(copy);
        return copy;
    }());
    return found == byName.end() ? nullptr : found->second;
}

std::vector<std::string> Registry::GetMemberNames(std::string typeName) {
    std::vector<std::string> names;
    const Base_Class* descriptor = GetClass(typeName);
    if (!descriptor)
        return names;
    names.reserve(descriptor->members.size());
    for (const auto& entry : descriptor->members)
        names.push_back(entry.first);
    return names;
}

void Registry::SetClass(std::string name, std::unique_ptr<Base_Class> descriptor) {
    NormalizeTypeName(name);
    byName[name] = descriptor.get();
    classes[name] = std::move(descriptor);
    ++generation;
}

}  // namespace Reflection
