// What every internal call shares: the shapes values take across the boundary, the entity and
// string conversions, component lookups that refuse bad ids, and the guard that keeps every C++
// exception on this side. Bodies reach the engine through GameWindow::Instance.
// Depends on engine/GameWindow.h, ecs/World.h and the Mono runtime's object API.
#pragma once

#include <mono/metadata/object.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/World.h"

namespace BK::Engine {
class GameWindow;
}

namespace BK::Scripting::Calls {

// Values cross by value as plain structures of 32-bit floats, the C# structs of the same names
// laid out alike; matrices column after column; quaternions x, y, z, w; colours r, g, b, a.
using Vector2 = Math::Vec2;
using Vector3 = Math::Vec3;
using Vector4 = Math::Vec4;
using Quaternion = Math::Quat;
using Matrix2 = Math::Mat2;
using Matrix3 = Math::Mat3;
using Matrix4 = Math::Mat4;
using Colour = BK::Color;

template <class T, std::size_t Floats>
constexpr bool PlainFloats = std::is_trivially_copyable_v<T>&& std::is_standard_layout_v<T> &&
                             sizeof(T) == Floats * sizeof(float) && alignof(T) == alignof(float);
static_assert(PlainFloats<Vector2, 2> && PlainFloats<Vector3, 3> && PlainFloats<Vector4, 4>);
static_assert(PlainFloats<Quaternion, 4> && PlainFloats<Colour, 4>);
static_assert(PlainFloats<Matrix2, 4> && PlainFloats<Matrix3, 9> && PlainFloats<Matrix4, 16>);

// A C# bool is one byte: 0 false, anything else true; results are 0 or 1.
using Bool = unsigned char;
inline Bool ToBool(bool value) {
    return value ? 1 : 0;
}

// Script ids are 32-bit signed and widen with their sign, so -1 is NoEntity; results return
// the low 32 bits.
inline BKCS::Entity ToEntity(int32_t id) {
    return static_cast<BKCS::Entity>(static_cast<int64_t>(id));
}
inline int32_t ToId(BKCS::Entity entity) {
    return static_cast<int32_t>(static_cast<uint32_t>(entity));
}

// The running engine and its world; null before start-up and after shutdown.
Engine::GameWindow* EngineContext();
BKCS::World* CallWorld();

// Prints "<call>: <text>" and a line end.
void Report(const char* call, const std::string& text);

// The id of a live entity of the running world; otherwise false, with a message naming the call
// unless quiet.
bool Alive(int32_t id, const char* call, bool quiet = false);
// Alive's test, giving the running world when the id is a live entity of it; otherwise null.
BKCS::World* LiveWorld(int32_t id, const char* call, bool quiet = false);

// The entity's component, or null when the id is not a live entity or it has none; both cases
// print a message naming the call unless quiet (lookups the API defines as silent pass quiet).
// `world` is the running world (CallWorld), for a caller that has it at hand; a live entity's
// component is found inline (scripts ask for one in nearly every call), the rest is LiveWorld's.
template <class T>
T* Find(BKCS::World* world, int32_t id, const char* call, bool quiet = false) {
    const bool live = world && id >= 0 && id < static_cast<int32_t>(MaxEntities) && world->IsAlive(ToEntity(id));
    if (!live) [[unlikely]] {
        LiveWorld(id, call, quiet);  // its message
        return nullptr;
    }
    const auto [component, found] = world->TryGetComponent<T>(ToEntity(id));
    if (!found && !quiet) [[unlikely]]
        Report(call, "entity " + std::to_string(id) + " has no " + TypeName<T>());
    return found ? component : nullptr;
}
template <class T>
T* Find(int32_t id, const char* call, bool quiet = false) {
    return Find<T>(CallWorld(), id, call, quiet);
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

// A runtime string as UTF-8 text; a null string reads as empty and says so.
class Utf8 {
public:
    explicit Utf8(MonoString* text);
    bool Null() const { return null_; }
    const std::string& Text() const { return text_; }
    const char* CStr() const { return text_.c_str(); }

private:
    std::string text_;
    bool null_ = true;
};

// A new runtime string in the script domain; null when no script domain is loaded.
MonoString* NewString(const std::string& text);
// A new runtime long[] in the script domain holding the ids; null when no domain is loaded.
MonoArray* NewIdArray(const std::vector<BKCS::Entity>& entities);

// Runs the body and returns its result; an exception is reported with the call's name and the
// neutral value returned, so nothing thrown here ever unwinds through managed frames.
template <class R, class Body>
R Guarded(const char* call, R neutral, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        Report(call, error.what());
    } catch (...) {
        Report(call, "unknown error");
    }
    return neutral;
}

template <class Body>
void Guarded(const char* call, Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception& error) {
        Report(call, error.what());
    } catch (...) {
        Report(call, "unknown error");
    }
}

// One table entry: the runtime name ("BK." + class + "::" + method) and the engine function. The
// entries are made from the rows of scripting/calls/*.def (scripting/calls/CallRows.h).
struct InternalCall {
    std::string name;
    const void* function;
};

}  // namespace BK::Scripting::Calls
