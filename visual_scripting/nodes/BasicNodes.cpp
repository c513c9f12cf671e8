// Basic-value nodes (palette "Basic"), and "Branch": set, arithmetic, comparison, validity,
// negation, rounding, random numbers, interpolation, printing and two read-outs of an entity's
// world axes. One row per kind; the bodies are the templates of BasicNodeTemplates.h or the
// one-line functions below. "Long" is a 32-bit integer (stored as int32_t): its kinds run the Int
// bodies on pins typed "long".
// Depends on visual_scripting/BlackboardManager.h and components/TransformComponent.h.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "components/TransformComponent.h"
#include "platform/Log.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/BasicNodeTemplates.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

namespace {

using namespace Bodies;
using Component::TransformComponent;

constexpr int32_t SubValidity = 7;

FlowReturn Branch(bool* condition) {
    return FlowReturn{static_cast<uint8_t>(condition && *condition ? 1 : 0)};
}

// The C runtime's rand, never seeded: state * 214013 + 2531011, bits 16 to 30 (0 to 32767).
uint32_t randomState = 1;  // main thread only
int NextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7fffu);
}
int RandomInt() {
    return NextRandom();
}
float RandomFloat() {
    return static_cast<float>(NextRandom());
}
double RandomDouble() {
    return static_cast<double>(NextRandom());
}
// a + (r rem b): b is a span; an empty span (b = 0) gives a.
int RandomSpan(int* a, int* b) {
    if (!Present(a, b))
        Abort();
    const int r = NextRandom();
    return Plus(*a, *b == 0 ? 0 : r % *b);
}
int RandomIntRange(int* a, int* b) {
    return RandomSpan(a, b);
}
float RandomFloatRange(int* a, int* b) {
    return static_cast<float>(RandomSpan(a, b));
}
double RandomDoubleRange(int* a, int* b) {
    return static_cast<double>(RandomSpan(a, b));
}

float LerpFloat(float* a, float* b, float* t) {
    return Present(a, b, t) ? (1.0f - *t) * *a + *t * *b : -1.0f;
}
template <class T>
T Floor(T* a) {
    if (!a)
        Abort();
    return std::floor(*a);
}
float CeilFloat(float* a) {
    if (!a)
        Abort();
    return std::ceil(*a);
}
float RoundFloat(float* a) {
    return a ? std::round(*a) : 0.0f;  // halfway cases away from zero
}
float AbsFloat(float* a) {
    return a ? std::fabs(*a) : 0.0f;
}
// Pushes a value of smaller magnitude than b out to magnitude b; never pulls a larger one in.
void ClampFloat(float* a, float* b) {
    if (Present(a, b) && *b > std::fabs(*a))
        *a = *a < 0.0f ? -*b : *b;
}
template <class T>
bool Not(T* a) {
    if (!a)
        Abort();
    if constexpr (std::is_same_v<T, bool>)
        return *reinterpret_cast<const uint8_t*>(a) == 0;
    else
        return *a == T(0);
}
template <class T>
void Debug(T* a) {
    if (a) {
        std::ostringstream text;
        text << "Debug Variable: " << *a << '\n';
        Platform::LogText(Platform::LogLevel::Info, text.str());
    }
}
// The normalised x, y and z of a column of the world matrix (the entity's world X or Y axis).
template <int Column>
Math::Vec3 TransformAxis(TransformComponent** transform) {
    if (!transform || !*transform)
        Abort();
    return glm::normalize(Math::Vec3((*transform)->worldMatrix[Column]));
}

// Registers an Int body under a "Long" name and types its int pins "long".
template <class R, class... Args>
void RegisterLong(Manager::BlackboardManager& manager, const std::string& name, R (*body)(Args...),
                  int32_t subcategory) {
    if (manager.FunctionPrototypes().contains(name))
        return;
    manager.RegisterFunctionNode(name, body, CategoryBasic, subcategory);
    FunctionNode& prototype = *manager.FunctionPrototypes().at(name);
    for (InputPin& pin : prototype.inputs) {
        if (pin.typeId != CellType<int>::id)
            continue;
        pin.typeId = CellType<long>::id;
        if (pin.kind == KindInt)
            pin.kind = KindLong;
    }
    for (Pin& pin : prototype.outputs) {
        if (!pin.value || pin.value->typeId != CellType<int>::id)
            continue;
        pin.value->typeId = CellType<long>::id;
        if (pin.value->kind == KindInt)
            pin.value->kind = KindLong;
    }
}

}  // namespace

void RegisterBasicNodes(Manager::BlackboardManager& manager) {
    auto row = [&](const std::string& name, auto body, int32_t subcategory) {
        manager.RegisterFunctionNode(name, body, CategoryBasic, subcategory);
    };
    auto longRow = [&](const std::string& name, auto body, int32_t subcategory) {
        RegisterLong(manager, name, body, subcategory);
    };
    manager.RegisterFunctionNode("Branch", &Branch, CategoryOthers, SubOthers);

    row("Set Int", &Set<int>, SubSet);
    row("Set Float", &Set<float>, SubSet);
    row("Set Double", &Set<double>, SubSet);
    longRow("Set Long", &Set<int>, SubSet);
    row("Set Bool", &Set<bool>, SubSet);
    row("SetByRef Int", &SetByRef<int>, SubSet);
    row("SetByRef Float", &SetByRef<float>, SubSet);
    row("SetByRef Double", &SetByRef<double>, SubSet);
    row("SetByRef Bool", &SetByRef<bool>, SubSet);

    row("Addition Int", &Add<int>, SubAdd);
    row("Addition Float", &Add<float>, SubAdd);
    row("Addition Double", &Add<double>, SubAdd);
    longRow("Addition Long", &Add<int>, SubAdd);
    row("+= Int", &AddAssign<int>, SubAdd);
    row("+= Float", &AddAssign<float>, SubAdd);
    row("+= Double", &AddAssign<double>, SubAdd);
    longRow("+= Long", &AddAssign<int>, SubAdd);
    row("Increment Int", &Increment<int>, SubAdd);
    row("Increment Float", &Increment<float>, SubAdd);
    row("Increment Double", &Increment<double>, SubAdd);
    longRow("Increment Long", &Increment<int>, SubAdd);
    row("Increment Int Ref", &IncrementRef<int>, SubAdd);
    row("Increment Float Ref", &IncrementRef<float>, SubAdd);
    row("Increment Double Ref", &IncrementRef<double>, SubAdd);
    longRow("Increment Long Ref", &IncrementRef<int>, SubAdd);

    row("Subtract Int", &Subtract<int>, SubSub);
    row("Subtract Float", &Subtract<float>, SubSub);
    row("Subtract Double", &Subtract<double>, SubSub);
    longRow("Subtract Long", &Subtract<int>, SubSub);
    row("Decrement Int", &Decrement<int>, SubSub);
    row("Decrement Float", &Decrement<float>, SubSub);
    row("Decrement Double", &Decrement<double>, SubSub);
    longRow("Decrement Long", &Decrement<int>, SubSub);
    row("Decrement Int Ref", &DecrementRef<int>, SubSub);
    row("Decrement Float Ref", &DecrementRef<float>, SubSub);
    row("Decrement Double Ref", &DecrementRef<double>, SubSub);
    longRow("Decrement Long Ref", &DecrementRef<int>, SubSub);

    row("Multiply Int", &Multiply<int>, SubMul);
    row("Multiply Float", &Multiply<float>, SubMul);
    row("Multiply Double", &Multiply<double>, SubMul);
    longRow("Multiply Long", &Multiply<int>, SubMul);

    row("Divide Int", &Divide<int>, SubDiv);
    row("Divide Float", &Divide<float>, SubDiv);
    row("Divide Double", &Divide<double>, SubDiv);
    longRow("Divide Long", &Divide<int>, SubDiv);

    row("== Int", &Equal<int>, SubComp);
    row("== Float", &Equal<float>, SubComp);
    row("== Double", &Equal<double>, SubComp);
    longRow("== Long", &Equal<int>, SubComp);
    row("== Bool", &Equal<bool>, SubComp);
    row("!= Int", &NotEqual<int>, SubComp);
    row("!= Float", &NotEqual<float>, SubComp);
    row("!= Double", &NotEqual<double>, SubComp);
    longRow("!= Long", &NotEqual<int>, SubComp);
    row("!= Bool", &NotEqual<bool>, SubComp);
    row("< Int", &Less<int>, SubComp);
    row("< Float", &Less<float>, SubComp);
    row("< Double", &Less<double>, SubComp);
    longRow("< Long", &Less<int>, SubComp);
    row("<= Int", &LessEqual<int>, SubComp);
    row("<= Float", &LessEqual<float>, SubComp);
    row("<= Double", &LessEqual<double>, SubComp);
    longRow("<= Long", &LessEqual<int>, SubComp);
    row("> Int", &Greater<int>, SubComp);
    row("> Float", &Greater<float>, SubComp);
    row("> Double", &Greater<double>, SubComp);
    longRow("> Long", &Greater<int>, SubComp);
    row(">= Int", &GreaterEqual<int>, SubComp);
    row(">= Float", &GreaterEqual<float>, SubComp);
    row(">= Double", &GreaterEqual<double>, SubComp);
    longRow(">= Long", &GreaterEqual<int>, SubComp);

    row("Is Valid Int", &IsValid<int>, SubValidity);
    row("Is Valid Float", &IsValid<float>, SubValidity);
    row("Is Valid Double", &IsValid<double>, SubValidity);
    row("Is Valid Bool", &IsValid<bool>, SubValidity);
    row("Is Valid Mat2", &IsValid<Math::Mat2>, SubValidity);
    row("Is Valid Mat3", &IsValid<Math::Mat3>, SubValidity);
    row("Is Valid Mat4", &IsValid<Math::Mat4>, SubValidity);
    row("Is Valid Vec2", &IsValid<Math::Vec2>, SubValidity);
    row("Is Valid Vec3", &IsValid<Math::Vec3>, SubValidity);
    row("Is Valid Vec4", &IsValid<Math::Vec4>, SubValidity);
    row("Is Valid Ref TransformComponent", &IsValidRef<Component::TransformComponent>, SubValidity);
    row("Is Valid Ref ObjectComponent", &IsValidRef<Component::ObjectComponent>, SubValidity);
    row("Is Valid Ref CameraComponent", &IsValidRef<Component::CameraComponent>, SubValidity);
    row("Is Valid Ref RendererComponent", &IsValidRef<Component::RendererComponent>, SubValidity);
    row("Is Valid Ref CameraControllerComponent", &IsValidRef<Component::CameraControllerComponent>, SubValidity);
    row("Is Valid Ref PhysicsComponent", &IsValidRef<Component::PhysicsComponent>, SubValidity);
    row("Is Valid Ref AudioEmitterComponent", &IsValidRef<Component::AudioEmitterComponent>, SubValidity);
    row("Is Valid RefRef Int", &IsValidRef<int>, SubValidity);
    row("Is Valid RefRef Float", &IsValidRef<float>, SubValidity);
    row("Is Valid Ref Double", &IsValidRef<double>, SubValidity);
    row("Is Valid Ref Bool", &IsValidRef<bool>, SubValidity);
    row("Is Valid Ref Mat2", &IsValidRef<Math::Mat2>, SubValidity);
    row("Is Valid Ref Mat3", &IsValidRef<Math::Mat3>, SubValidity);
    row("Is Valid Ref Mat4", &IsValidRef<Math::Mat4>, SubValidity);
    row("Is Valid Ref Vec2", &IsValidRef<Math::Vec2>, SubValidity);
    row("Is Valid Ref Vec3", &IsValidRef<Math::Vec3>, SubValidity);
    row("Is Valid Ref Vec4", &IsValidRef<Math::Vec4>, SubValidity);

    row("Lerp Float", &LerpFloat, SubOthers);
    row("Floor Float", &Floor<float>, SubOthers);
    row("Floor Double", &Floor<double>, SubOthers);
    row("Transform Forward", &TransformAxis<0>, SubOthers);
    row("Transform Up", &TransformAxis<1>, SubOthers);
    row("Ceil Float", &CeilFloat, SubOthers);
    row("Negate Int", &Negate<int>, SubOthers);
    row("Negate Float", &Negate<float>, SubOthers);
    row("Negate Double", &Negate<double>, SubOthers);
    longRow("Negate Long", &Negate<int>, SubOthers);
    row("Not Int", &Not<int>, SubOthers);
    row("Not Float", &Not<float>, SubOthers);
    row("Not Double", &Not<double>, SubOthers);
    row("Not Bool", &Not<bool>, SubOthers);
    longRow("Not Long", &Not<int>, SubOthers);
    row("Debug Int", &Debug<int>, SubOthers);
    row("Debug float", &Debug<float>, SubOthers);
    row("Debug double", &Debug<double>, SubOthers);
    longRow("Debug long", &Debug<int>, SubOthers);
    row("Debug bool", &Debug<bool>, SubOthers);
    row("Debug std::string", &Debug<std::string>, SubOthers);
    row("Random Int", &RandomInt, SubOthers);
    row("Random Float", &RandomFloat, SubOthers);
    row("Random Double", &RandomDouble, SubOthers);
    row("Random Int Range", &RandomIntRange, SubOthers);
    row("Random Float Range", &RandomFloatRange, SubOthers);
    row("Random Double Range", &RandomDoubleRange, SubOthers);
    row("Clamp Float", &ClampFloat, SubOthers);
    row("Round Float", &RoundFloat, SubOthers);
    row("Abs Float", &AbsFloat, SubOthers);
}

}  // namespace BK::VisualScripting::Nodes
