// Component access, copy and break nodes (palette "Others"): the component getters that turn an
// entity id into a reference to one of its components, copies of referenced values into plain
// values, vectors broken into their components (as values or references), read-outs of an
// entity's transform, "LookAt BB", the string nodes and "InverseBool". ("Branch" is one of
// these; the core registers it with its second flow pin.)
// A getter looks its component up on every run, so a board that runs its getter before the
// nodes it feeds never reads a component that has gone since the last frame.
// Depends on the board manager, ecs/World.h, the component table and EntityNodes.h.
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include "components/ComponentTable.h"
#include "core/MathTypes.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/EntityNodes.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

using namespace BK::Component;

namespace {

using Math::Mat2;
using Math::Mat3;
using Math::Mat4;
using Math::Vec2;
using Math::Vec3;
using Math::Vec4;

// [SECTION] Component getters ---------------------------------------------------------------

// The live entity's component, or a null reference (a bad id is reported, a missing component
// is an ordinary answer).
template <NodeName Name, class C>
C* GetComponentOf(int* id) {
    BKCS::World* world = nullptr;
    const BKCS::Entity entity = LiveEntity(id, Name.value, world);
    if (entity == BKCS::NoEntity)
        return nullptr;
    return world->TryGetComponent<C>(entity).first;
}

// [SECTION] Copies and breaks -------------------------------------------------------------------

// The referenced value, all bytes 0 when the reference designates nothing. Read at the cell's
// stored width ("long" is 4 bytes wherever it lives on a board).
template <class T>
T CopyRefToLocal(T** reference) {
    using Stored = typename CellType<T>::Stored;
    Stored stored;
    std::memset(static_cast<void*>(&stored), 0, sizeof(Stored));
    if (reference && *reference)
        std::memcpy(static_cast<void*>(&stored), *reference, sizeof(Stored));
    return static_cast<T>(stored);
}

template <std::size_t, class T>
using Repeat = T;

template <class V, std::size_t... I>
std::tuple<Repeat<I, float>...> BreakLocal(V* vector, std::index_sequence<I...>) {
    if (!vector)
        return {Repeat<I, float>(0.0f)...};
    return {(*vector)[static_cast<typename V::length_type>(I)]...};
}
template <class V>
auto BreakLocalVector(V* vector) {
    return BreakLocal(vector, std::make_index_sequence<V::length()>{});
}

// References to the vector's components, so that writing through them changes the vector.
template <class V, std::size_t... I>
std::tuple<Repeat<I, float*>...> BreakRef(V** vector, std::index_sequence<I...>) {
    V* target = vector ? *vector : nullptr;
    if (!target)
        return {Repeat<I, float*>(nullptr)...};
    return {&(*target)[static_cast<typename V::length_type>(I)]...};
}
template <class V>
auto BreakRefVector(V** vector) {
    return BreakRef(vector, std::make_index_sequence<V::length()>{});
}

// [SECTION] Transform read-outs -------------------------------------------------------------------

const TransformComponent* Designated(TransformComponent** transform) {
    return transform ? *transform : nullptr;
}

Vec3 GetLocalPosition(TransformComponent** transform) {
    const TransformComponent* target = Designated(transform);
    return target ? Vec3(target->modelMatrix[3]) : Vec3(0.0f);
}

Vec3 GetGlobalPosition(TransformComponent** transform) {
    const TransformComponent* target = Designated(transform);
    return target ? Vec3(target->worldMatrix[3]) : Vec3(0.0f);
}

// The turn (degrees, axis) that brings the entity's world Z axis onto the target point. A
// target at the entity's own position gives NaN, as a zero-length direction does anywhere.
std::tuple<float, Vec3> LookAtBB(TransformComponent** transform, Vec3* target) {
    const TransformComponent* source = Designated(transform);
    if (!source || !target)
        return {0.0f, Vec3(0.0f)};
    const Mat4& world = source->worldMatrix;
    const Vec3 toTarget = glm::normalize(*target - Vec3(world[3]));
    const Vec3 forward = glm::normalize(Vec3(world[2]));
    const float cosine = glm::clamp(glm::dot(toTarget, forward), -1.0f, 1.0f);
    const float angle = std::acos(cosine) * 57.29578f;
    if (std::abs(angle) <= 1.1920929e-7f)
        return {0.0f, Vec3(1.0f, 0.0f, 0.0f)};
    return {angle, glm::normalize(glm::cross(forward, toTarget))};
}

// [SECTION] Strings and flags -----------------------------------------------------------------------

void InverseBool(bool* flag) {
    if (flag)
        *flag = !*flag;
}

void SetString(std::string* target, std::string* source) {
    if (target && source && target != source)
        *target = *source;
}

bool StringsEqual(std::string* a, std::string* b) {
    return a && b && *a == *b;
}

bool StringsDiffer(std::string* a, std::string* b) {
    return a && b && *a != *b;
}

std::string ConcatenateStrings(std::string* a, std::string* b) {
    return (a ? *a : std::string()) + (b ? *b : std::string());
}

}  // namespace

void RegisterComponentNodes(Manager::BlackboardManager& manager) {
    auto row = [&manager](const char* name, auto body, Subcategory subcategory = SubOthers) {
        manager.RegisterFunctionNode(name, body, CategoryOthers, subcategory);
    };
    row("InverseBool", &InverseBool);
    row("Set String", &SetString, SubSet);
    row("== String", &StringsEqual, SubComp);
    row("!= String", &StringsDiffer, SubComp);
    row("Concantenate String", &ConcatenateStrings, SubAdd);
    // The getters in the component table's board order, each under its getter name.
    ForEachIn<List::Board>([&]<class C>() { row(TableRow<C>::getter, &GetComponentOf<TableRow<C>::getter, C>); });
    row("Copy int Ref To Local", &CopyRefToLocal<int>);
    row("Copy long Ref To Local", &CopyRefToLocal<long>);
    row("Copy float Ref To Local", &CopyRefToLocal<float>);
    row("Copy double Ref To Local", &CopyRefToLocal<double>);
    row("Copy bool Ref To Local", &CopyRefToLocal<bool>);
    row("Copy Vec3 Ref To Local", &CopyRefToLocal<Vec3>);
    row("Copy Vec4 Ref To Local", &CopyRefToLocal<Vec4>);
    row("Copy Mat2 Ref To Local", &CopyRefToLocal<Mat2>);
    row("Copy Mat3 Ref To Local", &CopyRefToLocal<Mat3>);
    row("Copy Mat4 Ref To Local", &CopyRefToLocal<Mat4>);
    row("Break Local Vec2", &BreakLocalVector<Vec2>);
    row("Break Local Vec3", &BreakLocalVector<Vec3>);
    row("Break Local Vec4", &BreakLocalVector<Vec4>);
    row("Break Ref Vec2", &BreakRefVector<Vec2>);
    row("Break Ref Vec3", &BreakRefVector<Vec3>);
    row("Break Ref Vec4", &BreakRefVector<Vec4>);
    row("Get Local Position", &GetLocalPosition);
    row("Get Global Position", &GetGlobalPosition);
    row("TransformDirection", &TransformDirection);
    row("LookAt BB", &LookAtBB);
}

}  // namespace BK::VisualScripting::Nodes
