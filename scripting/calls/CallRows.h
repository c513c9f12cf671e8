// The rows of the internal-call tables, as C++. Each family lists its rows in a .def file beside
// its bodies (scripting/calls/<Family>.def), included inside the family's Add function, whose
// vector is named `table`; every row there becomes the entries of its calls. tools/make_script_api
// reads the same files and writes the C# side, one class of namespace BK per file, into the
// script project's Engine/ folder. So a call is declared once: its name, its engine function and
// its C# signature are one row.
//
//   BK_CLASS(Class, "line", ...)           the C# class BK.<Class>; the lines open its file
//   BK_PARTIAL_CLASS(Class, "line", ...)   the same, partial (hand-written members elsewhere)
//   BK_SECTION("line", ...)                a blank line and a comment over the calls that follow
//   BK_NOTE("line", ...)                   a comment directly over the next call
//   BK_CALL(Class, Method, Returns, (Type name, ...))
//       "BK.<Class>::<Method>", the function Calls::<Class>::<Method>; in C#
//       `Returns Method(Type name, ...)`. A function whose first parameter is `const char* call`
//       is given the call's name there (for its messages); the C# parameters are the rest
//   BK_FIELD(Class, Field, Type name, &Component::member)
//       "BK.<Class>::Get<Field>", `Type Get<Field>(int entity)`, and "BK.<Class>::Set<Field>",
//       `void Set<Field>(int entity, Type name)`, over that field of the entity's component; a bad
//       id or a missing component prints a line naming the call and the getter returns zeros
//   BK_QUIET_FIELD(...)                    the same, silent about a missing component
//   BK_BASE_FIELD(Class, Field, Type name, Component, &Component::member)
//                                          a member of the component's base (the sprite sheet)
//   BK_SETTING(Class, Field, Type name, Owner, &Type::member)
//       `Type Get<Field>()` and `void Set<Field>(Type name)` over that member of what
//       Owner(call) returns; null (Owner's message) reads as zeros
//   BK_COMPONENTS(Class)
//       `IntPtr GetComponent_<Name>(int entity)`, `bool GetComponentActive<Name>(int entity)` and
//       `void SetComponentActive<Name>(int entity, bool active)` for every component with a script
//       place in the component table (components/ComponentRows.h), in that order, Name being its
//       short name
//
// The C# types of a row are checked against its function's (or field's) C++ types when the family
// compiles: a row that does not match fails the build with the call's name. Adding a call is its
// body in the family's .cpp and one row in its .def; a new family is also one line of the list in
// scripting/calls/CallFamilies.h. tools/make_script_api spells the fixed parts of the field,
// setting and component rows as the templates below take them.
// Depends on scripting/calls/CallSupport.h and the component table (components/ComponentRows.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "components/ComponentRows.h"
#include "scripting/calls/CallSupport.h"

namespace BK::Scripting::Calls {

// The C# spelling of a type that crosses the boundary; a type without one does not compile. A
// family whose call passes a structure of its own adds its spelling with BK_CSHARP_TYPE.
template <class T>
struct CSharp;

#define BK_CSHARP_TYPE(Type, Text)                     \
    template <>                                        \
    struct CSharp<Type> {                              \
        static constexpr std::string_view text = Text; \
    }
BK_CSHARP_TYPE(void, "void");
BK_CSHARP_TYPE(int32_t, "int");
BK_CSHARP_TYPE(float, "float");
BK_CSHARP_TYPE(double, "double");
BK_CSHARP_TYPE(Bool, "bool");
BK_CSHARP_TYPE(MonoString*, "string");
BK_CSHARP_TYPE(void*, "IntPtr");
BK_CSHARP_TYPE(Vector2, "Vector2");
BK_CSHARP_TYPE(Vector3, "Vector3");
BK_CSHARP_TYPE(Vector4, "Vector4");
BK_CSHARP_TYPE(Quaternion, "Quaternion");
BK_CSHARP_TYPE(Matrix2, "Matrix2");
BK_CSHARP_TYPE(Matrix3, "Matrix3");
BK_CSHARP_TYPE(Matrix4, "Matrix4");
BK_CSHARP_TYPE(Colour, "Color");

namespace Rows {

constexpr std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The type of "Type name": everything before the last blank.
constexpr std::string_view TypeOf(std::string_view declaration) {
    declaration = Trimmed(declaration);
    const std::size_t blank = declaration.rfind(' ');
    return blank == std::string_view::npos ? std::string_view() : Trimmed(declaration.substr(0, blank));
}

// A runtime array is any C# array: the family builds it of the element type the row names.
template <class T>
constexpr bool Spells(std::string_view text) {
    if constexpr (std::is_same_v<T, MonoArray*>)
        return text.size() > 2 && text.ends_with("[]");
    else
        return text == CSharp<T>::text;
}

// "(Type name, ...)" against the parameter types, one by one.
template <class... Parameters>
constexpr bool SpellsParameters(std::string_view list) {
    list = Trimmed(list);
    if (list.size() < 2 || list.front() != '(' || list.back() != ')')
        return false;
    list = Trimmed(list.substr(1, list.size() - 2));
    [[maybe_unused]] const auto next = [&list] {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        return item;
    };
    bool spelled = true;
    ((spelled = spelled && !list.empty() && Spells<Parameters>(TypeOf(next()))), ...);
    return spelled && list.empty();
}

template <class Function>
struct Signature;

template <class R, class... Parameters>
struct Signature<R (*)(Parameters...)> {
    static constexpr bool Spelled(std::string_view returns, std::string_view parameters) {
        return Spells<R>(Trimmed(returns)) && SpellsParameters<Parameters...>(parameters);
    }
};

template <class R, class... Parameters>
struct Signature<R (*)(Parameters...) noexcept> : Signature<R (*)(Parameters...)> {};

// A body's leading call name is the wrapper's (Registered below), not the script's.
template <class R, class... Parameters>
struct Signature<R (*)(const char*, Parameters...)> : Signature<R (*)(Parameters...)> {};

template <class Function>
constexpr bool Declares(std::string_view returns, std::string_view parameters) {
    return Signature<Function>::Spelled(returns, parameters);
}

// A class or field name as a template argument.
template <std::size_t N>
struct Name {
    constexpr Name(const char (&text)[N]) { std::copy_n(text, N, chars); }
    char chars[N];
};

// "BK.<Class>::<Prefix><Field>", built once per call.
template <Name Class, Name Prefix, Name Field>
const std::string& CallName() {
    static const std::string name = std::string("BK.") + Class.chars + "::" + Prefix.chars + Field.chars;
    return name;
}

template <class Function>
InternalCall Entry(const std::string& name, Function function) {
    return {name, reinterpret_cast<const void*>(function)};
}

// A body that names its call in messages takes the name first: the function the runtime calls
// passes it on, so that the row is the only place the name is spelled. Any other body is
// registered itself.
template <Name Call, auto Body, class R, class... Parameters>
R Named(Parameters... arguments) {
    return Body(Call.chars, arguments...);
}

template <Name Call, auto Body, class R, class... Parameters>
constexpr auto Registered(R (*)(const char*, Parameters...)) {
    return &Named<Call, Body, R, Parameters...>;
}

template <Name Call, auto Body, class R, class... Parameters>
constexpr auto Registered(R (*)(Parameters...)) {
    return Body;
}

// [SECTION] Fields and settings --------------------------------------------------------------

template <class C, class F>
C ComponentOf(F C::*);
template <class C, class F>
F FieldOf(F C::*);
template <auto Member>
using ComponentType = decltype(ComponentOf(Member));
template <auto Member>
using FieldType = decltype(FieldOf(Member));

// A field's value as it crosses: bools as one byte, everything else as it is.
template <class F>
using Crossing = std::conditional_t<std::is_same_v<F, bool>, Bool, F>;
template <auto Member>
using CrossingOf = Crossing<FieldType<Member>>;

template <class F>
Crossing<F> ToScript(const F& value) {
    if constexpr (std::is_same_v<F, bool>)
        return ToBool(value);
    else
        return value;
}

template <class F>
F FromScript(const Crossing<F>& value) {
    if constexpr (std::is_same_v<F, bool>)
        return value != 0;
    else
        return value;
}

// What a getter returns when it cannot read: zeros.
template <class T>
T Neutral() {
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, Colour>)
        return T{};
    else
        return T(0.0f);
}

template <Name Class, Name Field, auto Member, Lookup Style, class Component>
CrossingOf<Member> GetField(int32_t id) {
    using Value = CrossingOf<Member>;
    const char* call = CallName<Class, "Get", Field>().c_str();
    return Guarded(call, Neutral<Value>(), [&] {
        const auto* component = Reach<Component>(id, call, Style);
        return component ? ToScript(component->*Member) : Neutral<Value>();
    });
}

template <Name Class, Name Field, auto Member, Lookup Style, class Component>
void SetField(int32_t id, CrossingOf<Member> value) {
    const char* call = CallName<Class, "Set", Field>().c_str();
    Guarded(call, [&] {
        if (auto* component = Reach<Component>(id, call, Style))
            component->*Member = FromScript<FieldType<Member>>(value);
    });
}

// The component looked up is the member's class, or the one named for a member of its base.
template <Name Class, Name Field, auto Member, Lookup Style, class Component = ComponentType<Member>>
void AddField(std::vector<InternalCall>& table) {
    table.push_back(Entry(CallName<Class, "Get", Field>(), &GetField<Class, Field, Member, Style, Component>));
    table.push_back(Entry(CallName<Class, "Set", Field>(), &SetField<Class, Field, Member, Style, Component>));
}

template <Name Class, Name Field, auto Owner, auto Member>
CrossingOf<Member> GetSetting() {
    using Value = CrossingOf<Member>;
    const char* call = CallName<Class, "Get", Field>().c_str();
    return Guarded(call, Value{}, [&] {
        const auto* owner = Owner(call);
        return owner ? ToScript(owner->*Member) : Value{};
    });
}

template <Name Class, Name Field, auto Owner, auto Member>
void SetSetting(CrossingOf<Member> value) {
    const char* call = CallName<Class, "Set", Field>().c_str();
    Guarded(call, [&] {
        if (auto* owner = Owner(call))
            owner->*Member = FromScript<FieldType<Member>>(value);
    });
}

template <Name Class, Name Field, auto Owner, auto Member>
void AddSetting(std::vector<InternalCall>& table) {
    table.push_back(Entry(CallName<Class, "Get", Field>(), &GetSetting<Class, Field, Owner, Member>));
    table.push_back(Entry(CallName<Class, "Set", Field>(), &SetSetting<Class, Field, Owner, Member>));
}

// [SECTION] Component accessors --------------------------------------------------------------

// The three accessors of one component type; a missing component is an answer, not a fault. The
// call names in messages carry the component type.
template <Name Class, class T>
struct Accessors {
    enum Which { Get, GetActive, SetActive };
    static const char* CallOf(Which which) {
        static const std::string names[3] = {
            std::string("BK.") + Class.chars + "::GetComponent_ of " + TypeName<T>(),
            std::string("BK.") + Class.chars + "::GetComponentActive of " + TypeName<T>(),
            std::string("BK.") + Class.chars + "::SetComponentActive of " + TypeName<T>(),
        };
        return names[which].c_str();
    }

    static void* GetComponent(int32_t id) {
        const char* call = CallOf(Get);
        return Guarded(call, static_cast<void*>(nullptr), [&]() -> void* {
            if (!Alive(id, call))
                return nullptr;
            return CallWorld()->TryGetComponent<T>(ToEntity(id)).first;
        });
    }

    static Bool GetComponentActive(int32_t id) {
        const char* call = CallOf(GetActive);
        return Guarded(call, Bool(0), [&] {
            if (!Alive(id, call))
                return Bool(0);
            const BKCS::Entity entity = ToEntity(id);
            return ToBool(CallWorld()->HasComponent<T>(entity) && CallWorld()->IsComponentActive<T>(entity));
        });
    }

    static void SetComponentActive(int32_t id, Bool active) {
        const char* call = CallOf(SetActive);
        Guarded(call, [&] {
            if (Alive(id, call))
                CallWorld()->SetComponentActive<T>(ToEntity(id), active != 0);
        });
    }
};

// The accessors named by joining a prefix and the component's name.
template <Name Class, Name Component, class T>
void AddAccessors(std::vector<InternalCall>& table) {
    using A = Accessors<Class, T>;
    table.push_back(Entry(CallName<Class, "GetComponent_", Component>(), &A::GetComponent));
    table.push_back(Entry(CallName<Class, "GetComponentActive", Component>(), &A::GetComponentActive));
    table.push_back(Entry(CallName<Class, "SetComponentActive", Component>(), &A::SetComponentActive));
}

}  // namespace Rows

}  // namespace BK::Scripting::Calls

// [SECTION] The rows -------------------------------------------------------------------------

#define BK_CLASS(Class, ...)
#define BK_PARTIAL_CLASS(Class, ...)
#define BK_SECTION(...)
#define BK_NOTE(...)

#define BK_CALL(Class, Method, Returns, Parameters)                                                        \
    static_assert(::BK::Scripting::Calls::Rows::Declares<decltype(&Class::Method)>(#Returns, #Parameters), \
                  "BK." #Class "::" #Method ": the C# declaration does not match the function");           \
    table.push_back(::BK::Scripting::Calls::Rows::Entry(                                                   \
        "BK." #Class "::" #Method,                                                                         \
        ::BK::Scripting::Calls::Rows::Registered<"BK." #Class "::" #Method, &Class::Method>(&Class::Method)));

#define BK_FIELD_ROW(Class, Field, Value, Member, Style, ...)                                             \
    static_assert(::BK::Scripting::Calls::Rows::Spells<::BK::Scripting::Calls::Rows::CrossingOf<Member>>( \
                      ::BK::Scripting::Calls::Rows::TypeOf(#Value)),                                      \
                  "BK." #Class "::Get" #Field ": the C# type does not match the field");                  \
    ::BK::Scripting::Calls::Rows::AddField<#Class, #Field, Member,                                        \
                                           ::BK::Scripting::Calls::Lookup::Style __VA_OPT__(, ) __VA_ARGS__>(table);
#define BK_FIELD(Class, Field, Value, Member) BK_FIELD_ROW(Class, Field, Value, Member, Direct)
#define BK_BASE_FIELD(Class, Field, Value, Component, Member) \
    BK_FIELD_ROW(Class, Field, Value, Member, Direct, Component)
#define BK_QUIET_FIELD(Class, Field, Value, Member) BK_FIELD_ROW(Class, Field, Value, Member, Guarded)

#define BK_SETTING(Class, Field, Value, Owner, Member)                                                    \
    static_assert(::BK::Scripting::Calls::Rows::Spells<::BK::Scripting::Calls::Rows::CrossingOf<Member>>( \
                      ::BK::Scripting::Calls::Rows::TypeOf(#Value)),                                      \
                  "BK." #Class "::Get" #Field ": the C# type does not match the setting");                \
    ::BK::Scripting::Calls::Rows::AddSetting<#Class, #Field, &Owner, Member>(table);

#define BK_COMPONENTS(Class)                                                                                   \
    ::BK::Component::ForEachIn<::BK::Component::List::Scripts>([&table]<class T>() {                           \
        ::BK::Scripting::Calls::Rows::AddAccessors<#Class, ::BK::Component::TableRow<T>::shortName, T>(table); \
    });
