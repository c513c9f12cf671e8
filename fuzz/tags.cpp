// Fuzz target of the tag file "tags.meta" (Inspector::ParseTags, editor/windows/Inspector.cpp):
// any bytes as the file. The names read are registered as the inspector registers them, and
// written back as the inspector writes them (one per line) they read back as the same names.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ecs/EntityManager.h"
#include "editor/windows/Inspector.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> tags =
        BK::Editor::Inspector::ParseTags(std::string(reinterpret_cast<const char*>(data), size));
    BKCS::TagRegistry registry;
    for (const std::string& name : tags) {
        Fuzz::Check(!name.empty(), "a tag name is not empty");
        if (registry.Find(name) == BKCS::TagRegistry::Untagged &&
            registry.Names().size() < BK::Editor::Inspector::MaxTags)
            Fuzz::Check(registry.Add(name), "a new name is registered while there is room");
        if (registry.Names().size() < BK::Editor::Inspector::MaxTags) {
            const uint8_t index = registry.Find(name);
            Fuzz::Check(index != BKCS::TagRegistry::Untagged && registry.NameOf(index) == name,
                        "a registered name is found under its index");
        }
    }
    std::string text;
    for (size_t i = 0; i < tags.size(); ++i)
        text += (i > 0 ? "\n" : "") + tags[i];
    Fuzz::Check(BK::Editor::Inspector::ParseTags(text) == tags, "tags written back read back the same");
    return 0;
}
