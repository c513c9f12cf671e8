// Body templates shared by the basic-value, vector and matrix nodes: one template per operation,
// instantiated per value type by the family tables. Integer arithmetic wraps modulo 2^32 and
// integer division by zero gives 0; float, vector and matrix arithmetic is IEEE single or double
// precision as glm computes it. A body given an absent input (outside a board run) or a reference
// that designates nothing never reads through it: it yields the zero of its result or writes
// nothing.
// Depends on visual_scripting/BBNode.h (FlowAborted) and glm.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/MathTypes.h"
#include "visual_scripting/BBNode.h"

namespace BK::VisualScripting::Nodes::Bodies {

// Ends the board run at this node without a result (the throwing kinds).
[[noreturn]] inline void Abort() {
    throw FlowAborted("node input missing");
}

template <class... P>
bool Present(const P*... pointers) {
    return ((pointers != nullptr) && ...);
}

// The zero of a value type: 0, the zero vector, the zero matrix (not glm's identity).
template <class T>
T Zero() {
    if constexpr (std::is_arithmetic_v<T>)
        return T(0);
    else
        return T(0.0f);
}

// Wrapping integer arithmetic; everything else as the type's own operators.
template <class T>
T Plus(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, int>)
        return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    else
        return a + b;
}
template <class T>
T Minus(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, int>)
        return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    else
        return a - b;
}
template <class T>
T Times(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, int>)
        return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    else
        return a * b;
}
template <class T>
T Quotient(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, int>) {
        if (b == 0)
            return 0;
        if (a == INT32_MIN && b == -1)
            return INT32_MIN;
    }
    return a / b;
}

// Equality as floating-point numbers, component by component (NaN equals nothing, +0 equals -0).
template <class T>
bool Same(const T& a, const T& b) {
    if constexpr (std::is_arithmetic_v<T>) {
        return a == b;
    } else {
        for (typename T::length_type i = 0; i < T::length(); ++i) {
            if (!Same(a[i], b[i]))
                return false;
        }
        return true;
    }
}

// Set -----------------------------------------------------------------------------------------
template <class T>
void Set(T* target, T* source) {
    if (Present(target, source))
        *target = *source;
}
template <class T>
void SetByRef(T** target, T* source) {
    if (Present(target, source) && *target)
        **target = *source;
}

// Arithmetic ------------------------------------------------------------------------------------
template <class T>
T Add(T* a, T* b) {
    return Present(a, b) ? Plus(*a, *b) : Zero<T>();
}
// a <- a + b; the output designates a.
template <class T>
T* AddAssign(T* a, T* b) {
    if (!Present(a, b))
        return nullptr;
    *a = Plus(*a, *b);
    return a;
}
template <class T>
T Subtract(T* a, T* b) {
    return Present(a, b) ? Minus(*a, *b) : Zero<T>();
}
template <class T, class S = T>
T Multiply(T* a, S* b) {
    return Present(a, b) ? Times<T>(*a, T(*b)) : Zero<T>();
}
template <class T, class S = T>
T Divide(T* a, S* b) {
    if (!Present(a, b))
        return Zero<T>();
    if constexpr (std::is_same_v<T, S>)
        return Quotient(*a, *b);
    else
        return *a / *b;  // glm divides each component
}
template <class T>
T Increment(T* a) {
    if (!a)
        return Zero<T>();
    *a = Plus(*a, T(1));
    return *a;
}
template <class T>
T Decrement(T* a) {
    if (!a)
        return Zero<T>();
    *a = Minus(*a, T(1));
    return *a;
}
template <class T>
T IncrementRef(T** a) {
    return a && *a ? Increment(*a) : Zero<T>();
}
template <class T>
T DecrementRef(T** a) {
    return a && *a ? Decrement(*a) : Zero<T>();
}
// glm's unary minus (a zero Vec4 or Mat4 component stays +0; glm computes 0 - a there).
template <class T>
T Negate(T* a) {
    if constexpr (std::is_same_v<T, int>)
        return a ? Minus(0, *a) : 0;
    else
        return a ? -*a : Zero<T>();
}

// Comparison and validity -------------------------------------------------------------------------
template <class T>
bool Equal(T* a, T* b) {
    return Present(a, b) && Same(*a, *b);
}
template <class T>
bool NotEqual(T* a, T* b) {
    return Present(a, b) && !Same(*a, *b);
}
template <class T>
bool Less(T* a, T* b) {
    return Present(a, b) && *a < *b;
}
template <class T>
bool LessEqual(T* a, T* b) {
    return Present(a, b) && *a <= *b;
}
template <class T>
bool Greater(T* a, T* b) {
    return Present(a, b) && *a > *b;
}
template <class T>
bool GreaterEqual(T* a, T* b) {
    return Present(a, b) && *a >= *b;
}
// A value input is present in every board run; a reference may designate nothing.
template <class T>
bool IsValid(T* a) {
    return a != nullptr;
}
template <class T>
bool IsValidRef(T** a) {
    return a && *a;
}

}  // namespace BK::VisualScripting::Nodes::Bodies
