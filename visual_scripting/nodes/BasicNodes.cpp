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

// A column of the table: a value type and its word in the kind names. A Long column runs the
// Int body.
template <class T, bool IsLong = false>
struct Type {
    const char* word;
};
constexpr Type<int> Int{"Int"};
constexpr Type<float> Float{"Float"};
constexpr Type<double> Double{"Double"};
constexpr Type<int, true> Long{"Long"};
constexpr Type<bool> Bool{"Bool"};
constexpr Type<Math::Mat2> Mat2{"Mat2"};
constexpr Type<Math::Mat3> Mat3{"Mat3"};
constexpr Type<Math::Mat4> Mat4{"Mat4"};
constexpr Type<Math::Vec2> Vec2{"Vec2"};
constexpr Type<Math::Vec3> Vec3{"Vec3"};
constexpr Type<Math::Vec4> Vec4{"Vec4"};

// The body template of an operation, instantiated for a column's type.
#define BK_BODY(Template) []<class T, bool IsLong>(Type<T, IsLong>) { return &Template<T>; }

// One kind per column, in the order given: the column's word in place of "{}" in the pattern.
template <class Body, class... T, bool... IsLong>
void RegisterFamily(Manager::BlackboardManager& manager, std::string_view pattern, int32_t subcategory, Body body,
                    Type<T, IsLong>... columns) {
    auto one = [&]<class U, bool UIsLong>(Type<U, UIsLong> column) {
        std::string name(pattern);
        name.replace(name.find("{}"), 2, column.word);
        if constexpr (UIsLong)
            RegisterLong(manager, name, body(column), subcategory);
        else
            manager.RegisterFunctionNode(name, body(column), CategoryBasic, subcategory);
    };
    (one(columns), ...);
}

}  // namespace

// Rows in palette order: the order of registration gives the prototypes their ids.
void RegisterBasicNodes(Manager::BlackboardManager& manager) {
    auto row = [&](const std::string& name, auto body, int32_t subcategory) {
        manager.RegisterFunctionNode(name, body, CategoryBasic, subcategory);
    };
    auto family = [&](std::string_view pattern, int32_t subcategory, auto body, auto... columns) {
        RegisterFamily(manager, pattern, subcategory, body, columns...);
    };
    manager.RegisterFunctionNode("Branch", &Branch, CategoryOthers, SubOthers);

    family("Set {}", SubSet, BK_BODY(Set), Int, Float, Double, Long, Bool);
    family("SetByRef {}", SubSet, BK_BODY(SetByRef), Int, Float, Double, Bool);

    family("Addition {}", SubAdd, BK_BODY(Add), Int, Float, Double, Long);
    family("+= {}", SubAdd, BK_BODY(AddAssign), Int, Float, Double, Long);
    family("Increment {}", SubAdd, BK_BODY(Increment), Int, Float, Double, Long);
    family("Increment {} Ref", SubAdd, BK_BODY(IncrementRef), Int, Float, Double, Long);

    family("Subtract {}", SubSub, BK_BODY(Subtract), Int, Float, Double, Long);
    family("Decrement {}", SubSub, BK_BODY(Decrement), Int, Float, Double, Long);
    family("Decrement {} Ref", SubSub, BK_BODY(DecrementRef), Int, Float, Double, Long);

    family("Multiply {}", SubMul, BK_BODY(Multiply), Int, Float, Double, Long);
    family("Divide {}", SubDiv, BK_BODY(Divide), Int, Float, Double, Long);

    family("== {}", SubComp, BK_BODY(Equal), Int, Float, Double, Long, Bool);
    family("!= {}", SubComp, BK_BODY(NotEqual), Int, Float, Double, Long, Bool);
    family("< {}", SubComp, BK_BODY(Less), Int, Float, Double, Long);
    family("<= {}", SubComp, BK_BODY(LessEqual), Int, Float, Double, Long);
    family("> {}", SubComp, BK_BODY(Greater), Int, Float, Double, Long);
    family(">= {}", SubComp, BK_BODY(GreaterEqual), Int, Float, Double, Long);

    family("Is Valid {}", SubValidity, BK_BODY(IsValid), Int, Float, Double, Bool, Mat2, Mat3, Mat4, Vec2, Vec3, Vec4);
    family("Is Valid Ref {}", SubValidity, BK_BODY(IsValidRef),
           Type<Component::TransformComponent>{"TransformComponent"},
           Type<Component::ObjectComponent>{"ObjectComponent"}, Type<Component::CameraComponent>{"CameraComponent"},
           Type<Component::RendererComponent>{"RendererComponent"},
           Type<Component::CameraControllerComponent>{"CameraControllerComponent"},
           Type<Component::PhysicsComponent>{"PhysicsComponent"},
           Type<Component::AudioEmitterComponent>{"AudioEmitterComponent"});
    // "RefRef" for two of the value types: boards store these names.
    family("Is Valid RefRef {}", SubValidity, BK_BODY(IsValidRef), Int, Float);
    family("Is Valid Ref {}", SubValidity, BK_BODY(IsValidRef), Double, Bool, Mat2, Mat3, Mat4, Vec2, Vec3, Vec4);

    row("Lerp Float", &LerpFloat, SubOthers);
    family("Floor {}", SubOthers, BK_BODY(Floor), Float, Double);
    row("Transform Forward", &TransformAxis<0>, SubOthers);
    row("Transform Up", &TransformAxis<1>, SubOthers);
    row("Ceil Float", &CeilFloat, SubOthers);
    family("Negate {}", SubOthers, BK_BODY(Negate), Int, Float, Double, Long);
    family("Not {}", SubOthers, BK_BODY(Not), Int, Float, Double, Bool, Long);
    // Lower-case words after "Debug Int", as boards store them.
    family("Debug {}", SubOthers, BK_BODY(Debug), Int, Type<float>{"float"}, Type<double>{"double"},
           Type<int, true>{"long"}, Type<bool>{"bool"}, Type<std::string>{"std::string"});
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

#undef BK_BODY

}  // namespace BK::VisualScripting::Nodes
