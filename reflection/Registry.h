// The run-time type registry: the abstract type descriptor, member descriptor and boxed value,
// and the process-wide map from normalised type name to descriptor. Descriptors are found by
// name only; every lookup normalises the name first, so "BK::Math::Vec3", "Vec3" and "vec3"
// find the same descriptor. The templates that implement these interfaces are in
// reflection/Reflection.h. Depends on RapidJSON and reflection/TypeId.h.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reflection/TypeId.h"

namespace Reflection {

// How a descriptor writes and reads its values.
namespace Mode {
inline constexpr int32_t Leaf = 0;        // the value itself, by the serializer's typed write and read
inline constexpr int32_t MemberWise = 1;  // an object of the registered members under their keys
inline constexpr int32_t Own = 2;         // the object's own Serialization::SerializarInterface
inline constexpr int32_t RawBytes = 3;    // an array of the value's bytes as signed 8-bit integers
inline constexpr int32_t None = 4;        // nothing; the mode of a descriptor until registration sets one
}  // namespace Mode

// A value of a reflected type, held together with the type's id.
class Base_Construct {
public:
    explicit Base_Construct(TypeId typeId) : typeId(typeId) {}
    virtual void* GetData() = 0;
    virtual ~Base_Construct() = default;

    TypeId typeId;
};

// One registered data member of a type: the member type's id and the way to reach the member
// inside an owner object.
class Member_Data {
public:
    explicit Member_Data(TypeId typeId) : typeId(typeId) {}
    virtual std::unique_ptr<Base_Construct> New() = 0;
    virtual std::shared_ptr<Base_Construct> MakeShared() = 0;
    // Writes the member of `owner` as the member `name` of the serializer's open object.
    virtual void Serialize(std::string_view name, const void* owner) = 0;
    // Reads `value` into the member of `owner`.
    virtual void Deserialize(const rapidjson::Value& value, void* owner) = 0;
    // The member's address inside `owner`; null when the entry designates no member.
    virtual void* GetAddress(void* owner) = 0;
    // Assigns the value at `value` (of the member's type) to the member of `owner`.
    virtual void Set(void* owner, const void* value) = 0;
    virtual ~Member_Data() = default;

    TypeId typeId;
};

// The descriptor of one reflected type, owned by the registry.
class Base_Class {
public:
    explicit Base_Class(TypeId typeId) : typeId(typeId) {}
    Base_Class(const Base_Class&) = delete;
    Base_Class& operator=(const Base_Class&) = delete;

    // Writes the object as the member `name` of the serializer's open object, by mode; a null
    // object writes nothing.
    virtual void Serialize(std::string_view name, const void* object) = 0;
    // Reads `value` into the object, by mode.
    virtual void Deserialize(const rapidjson::Value& value, void* object) = 0;
    // A new boxed default value of the type.
    virtual std::unique_ptr<Base_Construct> New() = 0;
    virtual std::shared_ptr<Base_Construct> MakeShared() = 0;
    virtual ~Base_Class() = default;

    TypeId typeId;
    std::map<std::string, std::unique_ptr<Member_Data>> members;  // by normalised member name
    int32_t mode = Mode::None;
};

class Registry {
public:
    using ClassMap = std::map<std::string, std::unique_ptr<Base_Class>, std::less<>>;

    static Registry& Instance() {
        static Registry registry;
        return registry;
    }

    // The descriptor registered under the normalised name, or null.
    Base_Class* GetClass(std::string_view name);
    // The member keys of the type in ascending byte order; empty for an unregistered type.
    std::vector<std::string> GetMemberNames(std::string typeName);

    // Enters `descriptor` under the normalised name, destroying what the name held.
    void SetClass(std::string name, std::unique_ptr<Base_Class> descriptor);
    const ClassMap& Classes() const { return classes; }
    // Changes whenever SetClass enters a descriptor, the only way the map changes: a lookup
    // result stays valid while the generation is the same.
    uint64_t Generation() const { return generation; }

private:
    Registry() = default;

    // Hashes names, so that a lookup by a std::string_view makes no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };

    ClassMap classes;
    // The same descriptors by name, for the lookups that every component a scene writes or reads makes.
    std::unordered_map<std::string, Base_Class*, NameHash, std::equal_to<>> byName;
    uint64_t generation = 0;
};

}  // namespace Reflection
