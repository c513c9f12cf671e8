// Value cells: copy, destruction, value copy and the type-name registry.
#include "visual_scripting/TypeObject.h"

namespace BK {

// Gives value cells their deep copy, destruction and same-type assignment, and fills the shared
// table of type names. The cell's kind decides how its buffer is treated: KindString means a live
// std::string object, any other kind plain bytes. Kind and buffer must therefore agree from
// construction to destruction.
TypeNameRegistry::TypeNameRegistry() {
    names.emplace(CellType<long>::id, "long");
}

TypeNameRegistry& TypeNameRegistry::Instance() {
    static TypeNameRegistry registry;
    return registry;
}

void TypeNameRegistry::Register(TypeId id, std::string name) {
    constexpr std::string_view math = "BK::Math::";
    constexpr std::string_view component = "BK::Component::";
    if (name.starts_with(math))
        name.erase(0, math.size());
    if (name.starts_with(component))
        name.erase(0, component.size());
    names[id] = std::move(name);
}

TypeObject::TypeObject(const TypeObject& other) : typeId(other.typeId), kind(other.kind), size(other.size) {
    if (!other.data)
        return;
    data = ::operator new(static_cast<std::size_t>(size > 0 ? size : 1));
    // A string needs its own object here: copying its bytes would leave two cells freeing the same
    // text.
    if (kind == KindString)
        new (data) std::string(*static_cast<const std::string*>(other.data));
    else
        std::memcpy(data, other.data, static_cast<std::size_t>(size));
}

TypeObject::~TypeObject() {
    if (!data)
        return;
    // Releasing the raw buffer runs no destructor, so the string must be destroyed first.
    if (kind == KindString)
        static_cast<std::string*>(data)->~basic_string();
    ::operator delete(data);
    data = nullptr;
}

bool TypeObject::CopyValueFrom(const TypeObject& source) {
    if (&source == this)
        return true;
    // A cell without a buffer, on either side, also refuses the copy.
    if (!data || !source.data || source.typeId != typeId || source.size != size || source.kind != kind)
        return false;
    if (kind == KindString)
        *static_cast<std::string*>(data) = *static_cast<const std::string*>(source.data);
    else
        std::memcpy(data, source.data, static_cast<std::size_t>(size));
    return true;
}

}  // namespace BK
