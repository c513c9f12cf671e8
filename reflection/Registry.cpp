// The process-wide registry and name normalisation. Depends on ecs/ComponentIO.h for the
// normalisation the component arrays share.
#include "reflection/Registry.h"

#include "ecs/ComponentIO.h"

namespace Reflection {

void NormalizeTypeName(std::string& name) {
    name = BKCS::NormaliseTypeName(name);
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
}

}  // namespace Reflection
