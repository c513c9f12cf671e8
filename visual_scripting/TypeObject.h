// The typed value cell of visual scripting and the process-wide table of type display names.
// Every value a board handles lives in a TypeObject owned by exactly one output pin. A cell
// records its type as a TypeId (32-bit FNV-1a of the normalised type name), a coarse TypeKind and
// a byte size, and owns a heap buffer with the value: plain bytes for every type but
// std::string, whose buffer holds a std::string object the cell owns.
//
// The widths are fixed on every platform: "long" and "unsigned long" are 32-bit integers and
// "long double" is an IEEE double, so a cell of those types stores int32_t, uint32_t and double.
// Type names come from the explicit table below, never from typeid.
// Depends on core/MathTypes.h and the component table (pointer cells name their pointee).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "components/ComponentRows.h"
#include "core/MathTypes.h"

namespace BK {

using TypeId = uint32_t;

// The coarse kind of a cell's value; every pointer cell is Other.
enum TypeKind : int32_t {
    KindInt = 0,
    KindLong = 1,
    KindFloat = 2,
    KindDouble = 3,
    KindBool = 4,
    KindString = 5,
    KindFlowReturn = 6,
    KindOther = 8,
};

// The result of a flow-control body: the index of the flow output to follow.
struct FlowReturn {
    uint8_t index = 0;
};

// 32-bit FNV-1a over the text after the last ':' of a type name, lower-cased: "BK::Math::Vec3"
// hashes as "vec3", "std::string" as "string".
constexpr TypeId TypeIdOfName(std::string_view literal) {
    const std::size_t colon = literal.rfind(':');
    if (colon != std::string_view::npos)
        literal.remove_prefix(colon + 1);
    uint32_t hash = 0x811c9dc5u;
    for (char c : literal) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        hash ^= static_cast<uint8_t>(lower);
        hash *= 0x01000193u;
    }
    return hash;
}

// The type table: literal, stored representation, kind and size of every type a cell carries.
template <class T>
struct CellType;  // a type without a row cannot be stored

#define BK_CELL_TYPE(T, STORED, LITERAL, KIND)                                \
    template <>                                                               \
    struct CellType<T> {                                                      \
        using Stored = STORED;                                                \
        static constexpr const char* literal = LITERAL;                       \
        static constexpr TypeKind kind = KIND;                                \
        static constexpr int32_t size = static_cast<int32_t>(sizeof(STORED)); \
        static constexpr TypeId id = TypeIdOfName(LITERAL);                   \
    };

BK_CELL_TYPE(bool, bool, "bool", KindBool)
BK_CELL_TYPE(char, char, "char", KindOther)
BK_CELL_TYPE(short, int16_t, "short", KindOther)
BK_CELL_TYPE(int, int32_t, "int", KindInt)
BK_CELL_TYPE(long, int32_t, "long", KindLong)
BK_CELL_TYPE(unsigned char, uint8_t, "unsigned char", KindOther)
BK_CELL_TYPE(unsigned short, uint16_t, "unsigned short", KindOther)
BK_CELL_TYPE(unsigned int, uint32_t, "unsigned int", KindOther)
BK_CELL_TYPE(unsigned long, uint32_t, "unsigned long", KindOther)
BK_CELL_TYPE(long long, int64_t, "long long", KindOther)
BK_CELL_TYPE(unsigned long long, uint64_t, "unsigned long long", KindOther)
BK_CELL_TYPE(float, float, "float", KindFloat)
BK_CELL_TYPE(double, double, "double", KindDouble)
BK_CELL_TYPE(long double, double, "long double", KindOther)
BK_CELL_TYPE(std::string, std::string, "std::string", KindString)
BK_CELL_TYPE(Math::Vec2, Math::Vec2, "BK::Math::Vec2", KindOther)
BK_CELL_TYPE(Math::Vec3, Math::Vec3, "BK::Math::Vec3", KindOther)
BK_CELL_TYPE(Math::Vec4, Math::Vec4, "BK::Math::Vec4", KindOther)
BK_CELL_TYPE(Math::Mat2, Math::Mat2, "BK::Math::Mat2", KindOther)
BK_CELL_TYPE(Math::Mat3, Math::Mat3, "BK::Math::Mat3", KindOther)
BK_CELL_TYPE(Math::Mat4, Math::Mat4, "BK::Math::Mat4", KindOther)
BK_CELL_TYPE(Math::Quat, Math::Quat, "BK::Math::Quat", KindOther)
BK_CELL_TYPE(FlowReturn, FlowReturn, "FlowReturn", KindFlowReturn)
#undef BK_CELL_TYPE

// Types that only ever stand behind a pointer (every component of the table) or type an argument
// (Color).
template <class T>
struct PointeeType;
#define BK_POINTEE_TYPE(T, LITERAL)                         \
    template <>                                             \
    struct PointeeType<T> {                                 \
        static constexpr const char* literal = LITERAL;     \
        static constexpr TypeId id = TypeIdOfName(LITERAL); \
    };
BK_POINTEE_TYPE(Color, "BK::Color")
#define BK_POINTEE_COMPONENT(Type, ...) BK_POINTEE_TYPE(Component::Type, "BK::Component::" #Type)
BK_COMPONENT_TABLE(BK_POINTEE_COMPONENT)
#undef BK_POINTEE_COMPONENT
#undef BK_POINTEE_TYPE

template <class T, class = void>
struct HasCellType : std::false_type {};
template <class T>
struct HasCellType<T, std::void_t<decltype(CellType<T>::id)>> : std::true_type {};

// Literal and id of any named type: a cell type or a pointee-only type.
template <class T>
constexpr const char* TypeLiteral() {
    if constexpr (HasCellType<T>::value)
        return CellType<T>::literal;
    else
        return PointeeType<T>::literal;
}
template <class T>
constexpr TypeId TypeIdOf() {
    return TypeIdOfName(TypeLiteral<T>());
}

static_assert(sizeof(std::string) == 32, "a string cell is 32 bytes");

// TypeId -> display name, in ascending id order; created holding "long". Filled as a side effect
// of typed access; nothing removes an entry.
class TypeNameRegistry {
public:
    static TypeNameRegistry& Instance();
    // Stores the name with a leading "BK::Math::" or "BK::Component::" dropped.
    void Register(TypeId id, std::string name);
    // The stored name; an absent id is first inserted with an empty name.
    std::string& operator[](TypeId id) { return names[id]; }
    bool Find(TypeId id) const { return names.count(id) != 0; }
    const std::map<TypeId, std::string>& Names() const { return names; }

private:
    TypeNameRegistry();
    std::map<TypeId, std::string> names;
};

// The registry learns T's name the first time a cell of T is accessed. Entries are never
// removed, so once seen present a type need not be looked up again.
namespace Detail {
template <class T>
inline bool lazyKnown = false;

template <class T>
[[gnu::noinline]] bool LazyRegisterFirst() {
    TypeNameRegistry& registry = TypeNameRegistry::Instance();
    lazyKnown<T> = true;
    if (registry.Find(TypeIdOf<T>()))
        return false;
    registry.Register(TypeIdOf<T>(), TypeLiteral<T>());
    return true;
}
}  // namespace Detail

// Inline: typed access runs it on every read and write of a cell.
template <class T>
inline bool LazyRegister() {
    if (Detail::lazyKnown<T>) [[likely]]
        return false;
    return Detail::LazyRegisterFirst<T>();
}

class TypeObject {
public:
    TypeObject() = default;
    // Typed construction for the value types and FlowReturn.
    template <class T>
    explicit TypeObject(T value);
    // Deep copy: a new buffer with the value (a string's text copied into a new string).
    TypeObject(const TypeObject& other);
    TypeObject& operator=(const TypeObject&) = delete;
    ~TypeObject();

    // Writes a T into the buffer; the type fields are not compared with T. Set and GetData are
    // inlined into every node's call: they are a copy and a cast.
    template <class T>
    [[gnu::always_inline]] void Set(const T& value);
    // Types the cell as T and registers T's name; the buffer is untouched.
    template <class T>
    void SetType();
    template <class T>
    T Get();
    // The buffer itself, for use in place.
    template <class T>
    [[gnu::always_inline]] auto* GetData();

    // Pointer cells: an 8-byte buffer holding the address, typed as the pointee with kind 8.
    template <class T>
    static TypeObject* MakePointer(T* pointer);

    // Copies the value of a cell of the same type into this one (bytes, or a string's text);
    // false, nothing written, when the type ids or sizes differ.
    bool CopyValueFrom(const TypeObject& source);

    TypeId typeId = 0;
    int32_t kind = 0;
    int32_t size = 0;
    void* data = nullptr;
};

template <class T>
TypeObject::TypeObject(T value) {
    using Stored = typename CellType<T>::Stored;
    data = ::operator new(sizeof(Stored));
    if constexpr (std::is_same_v<T, std::string>)
        new (data) std::string(std::move(value));
    else
        Set<T>(value);
    SetType<T>();
}

template <class T>
inline void TypeObject::Set(const T& value) {
    using Stored = typename CellType<T>::Stored;
    if constexpr (std::is_same_v<T, std::string>) {
        *static_cast<std::string*>(data) = value;
    } else {
        const Stored stored = static_cast<Stored>(value);
        std::memcpy(data, &stored, sizeof(Stored));
    }
    if (LazyRegister<T>())
        typeId = CellType<T>::id;
}

template <class T>
void TypeObject::SetType() {
    typeId = TypeIdOf<T>();
    if constexpr (HasCellType<T>::value) {
        kind = CellType<T>::kind;
        size = CellType<T>::size;
    } else {
        kind = KindOther;
        size = 8;
    }
    TypeNameRegistry::Instance().Register(TypeIdOf<T>(), TypeLiteral<T>());
}

template <class T>
T TypeObject::Get() {
    if (LazyRegister<T>())
        typeId = CellType<T>::id;
    using Stored = typename CellType<T>::Stored;
    if constexpr (std::is_same_v<T, std::string>) {
        return *static_cast<const std::string*>(data);
    } else {
        Stored stored;
        std::memcpy(&stored, data, sizeof(Stored));
        return static_cast<T>(stored);
    }
}

template <class T>
inline auto* TypeObject::GetData() {
    if (LazyRegister<T>())
        typeId = TypeIdOf<T>();
    if constexpr (HasCellType<T>::value)
        return static_cast<typename CellType<T>::Stored*>(data);
    else
        return static_cast<T**>(data);  // a component's cell holds a pointer to it
}

template <class T>
TypeObject* TypeObject::MakePointer(T* pointer) {
    auto* cell = new TypeObject();
    cell->data = ::operator new(sizeof(void*));
    std::memcpy(cell->data, &pointer, sizeof(void*));
    cell->SetType<T>();
    cell->kind = KindOther;
    cell->size = 8;
    return cell;
}

}  // namespace BK
