// The descriptor templates of the reflection registry and the registration operations.
//
//   Derived_Construct<T>      a boxed default T with T's type id
//   Derived_Class<T>          T's descriptor: writes and reads a T by its persistence mode
//   Derived_Member_Data<C,M>  a member of type M at a byte offset inside a C
//   Members<T>                customisation point: registers T's members (none by default)
//   ClassOf, CreateClass, Register, RegisterMember, SetMode, RegisterTypes
//   BK_MEMBER                 one checked member entry of a Members<T>::Register()
//
// JSON forms by mode: 0 the leaf value (reflection/LeafIO.h); 1 an object of every member
// under its key, in ascending byte order of the keys; 2 an object that the value's own
// Serialization::SerializarInterface fills; 3 an array of the value's bytes as signed 8-bit
// integers; 4 nothing. Reads check the JSON kind first: a member-wise read needs an object
// and ignores keys it does not know, a raw-byte read needs an array of integers and never
// writes past the value; a value of another kind is noted for the load's warnings. Type names
// come from BK::TypeName<T>() (reflection/TypeNames.h for the leaves). Depends on
// reflection/Registry.h, reflection/LeafIO.h and serialization/Serializer.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Assert.h"
#include "core/TypeName.h"
#include "reflection/LeafIO.h"
#include "reflection/Registry.h"
#include "reflection/TypeId.h"
#include "reflection/TypeNames.h"
#include "serialization/SerializarInterface.h"
#include "serialization/Serializer.h"

namespace Reflection {

// The value a box starts with: value-initialised (numbers zero), opaque white for a colour.
template <class T>
T DefaultValue() {
    return T();
}

template <>
inline BK::Color DefaultValue<BK::Color>() {
    return BK::Color{1.0f, 1.0f, 1.0f, 1.0f};
}

template <class T>
class Derived_Construct final : public Base_Construct {
public:
    explicit Derived_Construct(TypeId typeId) : Base_Construct(typeId), value(DefaultValue<T>()) {}
    void* GetData() override { return &value; }

    T value;
};

template <class T>
class Derived_Class final : public Base_Class {
public:
    using Base_Class::Base_Class;
    ~Derived_Class() override {
        if (Instance == this)
            Instance = nullptr;
    }

    void Serialize(std::string_view name, const void* object) override;
    void Deserialize(const rapidjson::Value& value, void* object) override;
    std::unique_ptr<Base_Construct> New() override { return std::make_unique<Derived_Construct<T>>(typeId); }
    std::shared_ptr<Base_Construct> MakeShared() override { return std::make_shared<Derived_Construct<T>>(typeId); }

    // T's descriptor once T is registered, else null.
    static inline Derived_Class* Instance = nullptr;

private:
    static constexpr bool SelfPersisting = std::is_base_of_v<Serialization::SerializarInterface, T>;
    static constexpr bool RawBytesAllowed = std::is_trivially_copyable_v<T>;
};

template <class T>
Base_Class* ClassOf();

template <class C, class M>
class Derived_Member_Data final : public Member_Data {
public:
    Derived_Member_Data(TypeId typeId, int32_t offset) : Member_Data(typeId), offset(offset) {}

    std::unique_ptr<Base_Construct> New() override { return std::make_unique<Derived_Construct<M>>(typeId); }
    std::shared_ptr<Base_Construct> MakeShared() override { return std::make_shared<Derived_Construct<M>>(typeId); }

    void Serialize(std::string_view name, const void* owner) override {
        if (!owner)
            return;
        // Found at the call: a member's type may be registered after the member.
        if (Base_Class* type = ClassOf<M>())
            type->Serialize(name, GetAddress(const_cast<void*>(owner)));
    }

    void Deserialize(const rapidjson::Value& value, void* owner) override {
        void* member = GetAddress(owner);
        if (!member)
            return;
        if (Base_Class* type = ClassOf<M>())
            type->Deserialize(value, member);
    }

    void* GetAddress(void* owner) override {
        if (!owner || offset < 0)
            return nullptr;
        return static_cast<char*>(owner) + offset;
    }

    void Set(void* owner, const void* value) override {
        if (void* member = GetAddress(owner); member && value)
            *static_cast<M*>(member) = *static_cast<const M*>(value);
    }

    int32_t offset;  // byte offset inside a C; -1 designates no member
};

// Specialise with a static Register() that calls RegisterMember (or BK_MEMBER) for each member
// of T. The specialisation must be visible wherever Register<T> is instantiated: BK::Color's is
// in RegisterTypes.cpp, each component's in the component's own header.
template <class T>
struct Members {
    static void Register() {}
};

// Registers Owner::field under `name`; `Type` is the member type the file format expects. Types
// with a SerializarInterface base are not standard-layout; their fields still lie at fixed
// offsets (no virtual bases), which is all offsetof is used for here.
// clang-format off
#define BK_MEMBER(Owner, field, name, Type)                                                            \
    do {                                                                                               \
        static_assert(std::is_same_v<decltype(Owner::field), Type>, #Owner "::" #field);               \
        _Pragma("GCC diagnostic push")                                                                 \
        _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")                                       \
        ::Reflection::RegisterMember<Owner, Type>(name, static_cast<int32_t>(offsetof(Owner, field))); \
        _Pragma("GCC diagnostic pop")                                                                  \
    } while (0)
// clang-format on

// Creates T's descriptor (mode 4) under the normalised literal, replacing what the name held,
// and makes it Derived_Class<T>::Instance.
template <class T>
Derived_Class<T>* CreateClass(std::string literal) {
    NormalizeTypeName(literal);
    auto descriptor = std::make_unique<Derived_Class<T>>(TypeIdOf(literal));
    Derived_Class<T>* created = descriptor.get();
    Registry::Instance().SetClass(literal, std::move(descriptor));
    Derived_Class<T>::Instance = created;
    return created;
}

// CreateClass, mode 1, then T's members.
template <class T>
Derived_Class<T>* Register(std::string literal) {
    Derived_Class<T>* descriptor = CreateClass<T>(std::move(literal));
    descriptor->mode = Mode::MemberWise;
    Members<T>::Register();
    return descriptor;
}

// Adds or replaces the member of T under the normalised name; nothing while T has no
// descriptor. The offset must be -1 or leave room for an M inside a T.
template <class T, class M>
void RegisterMember(std::string name, int32_t offset) {
    NormalizeTypeName(name);
    Derived_Class<T>* owner = Derived_Class<T>::Instance;
    if (!owner)
        return;
    BK_ASSERT(offset == -1 || (offset >= 0 && static_cast<std::size_t>(offset) + sizeof(M) <= sizeof(T)),
              "member offset outside its owner");
    owner->members[name] = std::make_unique<Derived_Member_Data<T, M>>(TypeIdOf(BK::TypeName<M>()), offset);
}

// Sets the mode of T's descriptor, found by T's full type name; nothing when T is unregistered.
template <class T>
void SetMode(int32_t mode) {
    if (Base_Class* descriptor = Registry::Instance().GetClass(BK::TypeName<T>()))
        descriptor->mode = mode;
}

// The descriptor registered under T's name (BK::TypeName<T>()), exactly as Registry::GetClass
// finds it; the lookup runs again only when the registry has changed since the last call.
template <class T>
Base_Class* ClassOf() {
    static uint64_t seen = ~0ull;
    static Base_Class* found = nullptr;
    Registry& registry = Registry::Instance();
    if (seen != registry.Generation()) {
        found = registry.GetClass(BK::TypeName<T>());
        seen = registry.Generation();
    }
    return found;
}

// Registers the 27 leaf and value types and BK::Color with their final modes. Once, at
// start-up; the components register themselves on top, from their own layer
// (BK::Component::RegisterComponentTypes).
void RegisterTypes();

// ------------------------------------------------------------------------------------------
// Derived_Class<T> writing and reading

template <class T>
void Derived_Class<T>::Serialize(std::string_view name, const void* object) {
    if (!object)
        return;
    Serializer& serializer = Serializer::Instance();
    switch (mode) {
        case Mode::Leaf:
            LeafIO<T>::Write(name, static_cast<const T*>(object));
            break;
        case Mode::MemberWise:
            serializer.BeginObject(name);
            for (const auto& [key, member] : members)
                member->Serialize(key, object);
            serializer.EndObject();
            break;
        case Mode::Own:
            if constexpr (SelfPersisting) {
                serializer.BeginObject(name);
                // The interface writes through a non-const object; it changes nothing it persists.
                auto* self = const_cast<T*>(static_cast<const T*>(object));
                static_cast<Serialization::SerializarInterface*>(self)->Serialize();
                serializer.EndObject();
            }
            break;
        case Mode::RawBytes:
            if constexpr (RawBytesAllowed) {
                unsigned char bytes[sizeof(T)];
                std::memcpy(bytes, object, sizeof(T));
                serializer.WriteByteArray(name, bytes);
            }
            break;
        default:
            break;
    }
}

template <class T>
void Derived_Class<T>::Deserialize(const rapidjson::Value& value, void* object) {
    if (!object)
        return;
    switch (mode) {
        case Mode::Leaf:
            LeafIO<T>::Read(value, static_cast<T*>(object));
            break;
        case Mode::MemberWise:
            if (!value.IsObject()) {
                if (Serializer::Instance().IsReading())
                    Serializer::Instance().NoteWrongKind(value, Serializer::Expected::Object,
                                                         Serializer::Outcome::DefaultKept);
                return;
            }
            for (const auto& [key, member] : members) {
                if (const rapidjson::Value* found = Serialization::FindMember(value, key))
                    member->Deserialize(*found, object);
            }
            break;
        case Mode::Own:
            if constexpr (SelfPersisting)
                static_cast<Serialization::SerializarInterface*>(static_cast<T*>(object))->Deserialize(value);
            break;
        case Mode::RawBytes:
            if constexpr (RawBytesAllowed) {
                Serializer& serializer = Serializer::Instance();
                if (!serializer.IsReading())
                    return;
                if (!value.IsArray()) {
                    serializer.NoteWrongKind(value, Serializer::Expected::Bytes, Serializer::Outcome::DefaultKept);
                    return;
                }
                // Surplus elements are ignored; a shorter array changes only the leading bytes.
                const rapidjson::SizeType count = std::min<rapidjson::SizeType>(value.Size(), sizeof(T));
                unsigned char bytes[sizeof(T)];
                for (rapidjson::SizeType i = 0; i < count; ++i) {
                    const rapidjson::Value& element = value[i];
                    if (element.IsInt64())
                        bytes[i] = static_cast<unsigned char>(element.GetInt64());
                    else if (element.IsUint64())
                        bytes[i] = static_cast<unsigned char>(element.GetUint64());
                    else {
                        // Not an array of integers: the value is left as it was.
                        serializer.NoteWrongKind(value, Serializer::Expected::Bytes, Serializer::Outcome::DefaultKept);
                        return;
                    }
                }
                std::memcpy(object, bytes, count);
            }
            break;
        default:
            break;
    }
}

}  // namespace Reflection
