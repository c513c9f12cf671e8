// The process-wide registry and name normalisation (the same normalisation the component
// arrays apply, ecs/ComponentIO.h).
#include "reflection/Registry.h"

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

Registry& Registry::Instance() {
    static Registry registry;
    return registry;
}

Base_Class* Registry::GetClass(std::string name) {
    NormalizeTypeName(name);
    const auto found = classes.find(name);
    return found == classes.end() ? nullptr : found->second.get();
}

std::vector<std::string> Registry::GetMemberNames(std::string typeName) {
    std::vector<std::string> names;
    const Base_Class* descriptor = GetClass(std::move(typeName));
    if (!descriptor)
        return names;
    names.reserve(descriptor->members.size());
    for (const auto& entry : descriptor->members)
        names.push_back(entry.first);
    return names;
}

void Registry::SetClass(std::string name, std::unique_ptr<Base_Class> descriptor) {
    NormalizeTypeName(name);
    classes[name] = std::move(descriptor);
    ++generation;
}

}  // namespace Reflection
