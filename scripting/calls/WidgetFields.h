// The widget family's field calls: one getter and one setter per component field, generated from
// the field's member pointer and named from template arguments, so that each class's calls are
// one list of rows; and the sprite loading the image setters share. Depends on
// scripting/calls/CallSupport.h and assets/Sprite.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/Sprite.h"
#include "scripting/calls/CallSupport.h"

namespace BK::Scripting::Calls::Widget {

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

// Direct calls expect the component and say when it is missing; guarded calls pass over a
// missing component without a word. Both refuse, with a message, an id that is no live entity.
enum class Lookup { Direct, Guarded };

template <class T>
T* Reach(int32_t id, const char* call, Lookup style) {
    if (style == Lookup::Direct)
        return Find<T>(id, call);
    return Alive(id, call) ? Find<T>(id, call, true) : nullptr;
}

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

template <Name Class, Name Field, auto Member, Lookup Style, class Component = ComponentType<Member>>
Crossing<FieldType<Member>> Get(int32_t id) {
    using Value = Crossing<FieldType<Member>>;
    const char* call = CallName<Class, "Get", Field>().c_str();
    return Guarded(call, Neutral<Value>(), [&] {
        const auto* component = Reach<Component>(id, call, Style);
        return component ? ToScript(component->*Member) : Neutral<Value>();
    });
}

template <Name Class, Name Field, auto Member, Lookup Style, class Component = ComponentType<Member>>
void Set(int32_t id, Crossing<FieldType<Member>> value) {
    const char* call = CallName<Class, "Set", Field>().c_str();
    Guarded(call, [&] {
        if (auto* component = Reach<Component>(id, call, Style))
            component->*Member = FromScript<FieldType<Member>>(value);
    });
}

// The rows of one class: Fields<"Sprite", Lookup::Direct>::Add<"Layer", &SpriteComponent::layer>
// registers "BK.Sprite::GetLayer" and "BK.Sprite::SetLayer". The component looked up is the
// member's class, or Component where it is named (members of a base, such as the sprite sheet).
template <Name Class, Lookup Style, class Component = void>
struct Fields {
    template <Name Field, auto Member>
    static void Add(std::vector<InternalCall>& table) {
        using Owner = std::conditional_t<std::is_void_v<Component>, ComponentType<Member>, Component>;
        table.push_back(
            {CallName<Class, "Get", Field>(), reinterpret_cast<const void*>(&Get<Class, Field, Member, Style, Owner>)});
        table.push_back(
            {CallName<Class, "Set", Field>(), reinterpret_cast<const void*>(&Set<Class, Field, Member, Style, Owner>)});
    }
};

// Scripts' fractions (slider percentage, text alpha) into [0, 1]; NaN reads as 0, which a clamp
// alone would let through.
inline float Fraction(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// The sprite at the script's path for an image setter, its UTF-8 path in text; null, with a
// message naming the call, when the path is null or the image did not load (the asset manager
// then holds a stand-in), so that the caller keeps the image it had.
Asset::Sprite* LoadSprite(MonoString* path, const char* call, std::string& text);

// BK.Camera, BK.Sprite, BK.TrailRenderer, BK.GraphicsSettings (WidgetWorldCalls.cpp).
void AddWidgetWorldCalls(std::vector<InternalCall>& table);

}  // namespace BK::Scripting::Calls::Widget
