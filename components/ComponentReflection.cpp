// The components' reflection: each row of the component table registered under its reflected
// name, member by member (the member tables at the end of the component headers), then given
// its persistence mode; and the hooks through which the component arrays write and read their
// components by those descriptors. Depends on components/ComponentTable.h, reflection/,
// serialization/Serializer.h and ecs/ComponentIO.h.
#include "components/ComponentReflection.h"

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "components/ComponentTable.h"
#include "ecs/ComponentIO.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"
#include "serialization/Serializer.h"

namespace BK::Component {

namespace {

// The arrays find a descriptor by the normalised type name, so a reflected name with another
// key would leave the component out of every file.
#define BK_CHECK_NAME(Type, Name, Persistence, ...)                                         \
    static_assert(Reflection::TypeIdOf(Name) == Reflection::TypeIdOf(BK::TypeName<Type>()), \
                  #Type ": the reflected name must normalise to the type's own");
BK_COMPONENT_TABLE(BK_CHECK_NAME)
#undef BK_CHECK_NAME

// Own needs the interface to write anything; a type with the interface registered member-wise
// would bypass it.
#define BK_CHECK_PERSISTENCE(Type, Name, Persistence, ...)                         \
    static_assert((Reflection::Mode::Persistence == Reflection::Mode::Own) ==      \
                      std::is_base_of_v<Serialization::SerializarInterface, Type>, \
                  #Type ": Own persistence exactly for the types with a SerializarInterface");
BK_COMPONENT_TABLE(BK_CHECK_PERSISTENCE)
#undef BK_CHECK_PERSISTENCE

// The descriptor registered under a component array's name. Every component a scene writes or
// reads asks, always with its array's own name: the answer for a name is kept (by the name's
// address, checked against its text) while the registry does not change.
Reflection::Base_Class* DescriptorOf(const std::string& normalisedName) {
    struct Kept {
        const std::string* name = nullptr;
        std::string text;
        uint64_t generation = 0;
        Reflection::Base_Class* descriptor = nullptr;
    };
    static std::array<Kept, 64> kept;
    Reflection::Registry& registry = Reflection::Registry::Instance();
    const auto address = reinterpret_cast<std::uintptr_t>(&normalisedName);
    Kept& entry = kept[(address * 0x9E3779B97F4A7C15u) >> 58];  // 64 slots
    if (entry.name != &normalisedName || entry.generation != registry.Generation() || entry.text != normalisedName)
        entry = {&normalisedName, normalisedName, registry.Generation(), registry.GetClass(normalisedName)};
    return entry.descriptor;
}

void WriteComponent(const std::string& normalisedName, const void* component) {
    if (Reflection::Base_Class* descriptor = DescriptorOf(normalisedName))
        descriptor->Serialize(normalisedName, component);
}

void ReadComponent(const std::string& normalisedName, const rapidjson::Value& value, void* component) {
    // Every key of a record that is no object reads as absent, by whichever mode.
    if (!value.IsObject() && Serializer::Instance().IsReading()) [[unlikely]]
        Serializer::Instance().NoteWrongKind(value, Serializer::Expected::Object,
                                             Serializer::Outcome::ReadAsEmptyObject);
    if (Reflection::Base_Class* descriptor = DescriptorOf(normalisedName))
        descriptor->Deserialize(value, component);
}

}  // namespace

void RegisterComponentTypes() {
    // Register gives each component its members (as vocabulary for the self-persisting ones)
    // in mode 1; the table's column then sets the final mode.
#define BK_REGISTER_REFLECTED(Type, Name, Persistence, ...) \
    Reflection::Register<Type>(Name)->mode = Reflection::Mode::Persistence;
    BK_COMPONENT_TABLE(BK_REGISTER_REFLECTED)
#undef BK_REGISTER_REFLECTED

    BKCS::ComponentIO& io = BKCS::GetComponentIO();
    io.serialize = &WriteComponent;
    io.deserialize = &ReadComponent;
}

}  // namespace BK::Component
