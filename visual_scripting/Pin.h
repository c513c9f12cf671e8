// The pins of a graph node. An output Pin owns (or lends) the value cell that linked inputs read;
// an InputPin holds no cell, only the type descriptor of the argument it feeds, and reads through
// `linkedPin`. A FlowPin names the node that runs next.
// Nodes keep their pins in deques, so a pin keeps its address while pins are appended and the
// peer pointers of links stay valid (a vector would move its pins on growth).
// Depends on visual_scripting/TypeObject.h.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "visual_scripting/TypeObject.h"

namespace BK {

class BBNode;
struct InputPin;

struct Pin {
    // A value pin: a new cell holding a copy of the value.
    template <class T>
    requires(!std::is_pointer_v<T>) explicit Pin(T value) : value(new TypeObject(std::move(value))) {
        TypeNameRegistry::Instance().Register(TypeIdOf<T>(), TypeLiteral<T>());
    }
    // A pointer pin: a new 8-byte cell holding the pointer (which may be null), typed as T.
    template <class T>
    explicit Pin(T* pointer) : value(TypeObject::MakePointer<T>(pointer)) {}
    // Over an existing cell: a deep copy of it when `copy`, else the cell itself (adopted).
    Pin(TypeObject* cell, bool copy) : value(copy && cell ? new TypeObject(*cell) : cell) {}
    // A deep copy of the source's cell, owned, with its flag, name and expected type; unlinked.
    Pin(const Pin& other)
        : isReference(other.isReference),
          name(other.name),
          value(other.value ? new TypeObject(*other.value) : nullptr),
          expectedTypeId(other.expectedTypeId) {}
    // Hands the cell and its ownership over; the moved pin has no id and no peer.
    Pin(Pin&& other) noexcept
        : linkedPinId(other.linkedPinId),
          isReference(other.isReference),
          name(std::move(other.name)),
          value(other.value),
          expectedTypeId(other.expectedTypeId),
          ownsValue(other.ownsValue) {
        other.ownsValue = false;
    }
    Pin& operator=(const Pin&) = delete;
    Pin& operator=(Pin&&) = delete;
    ~Pin() {
        ++cellChanges;
        if (ownsValue && value) {
            delete value;
            value = nullptr;
        }
    }

    // Counts the events after which a pin address may show another cell: a pin destroyed (its
    // address may be reused) or a lent cell replaced. A live pin's cell and a cell's buffer are
    // otherwise fixed, so what a pin's cell is can be kept while this count stays the same.
    static inline uint64_t cellChanges = 0;  // main thread only

    int32_t id = -1;
    int32_t linkedPinId = -1;
    bool isReference = false;
    std::string name;
    InputPin* linkedPin = nullptr;  // the input of this output's latest link
    TypeObject* value = nullptr;
    TypeId expectedTypeId = 0;  // the declared type of a pin without a cell of its own
    bool ownsValue = true;
};

struct InputPin {
    // Together these say whether a function node's input may read another source than it did
    // (its `linkedPin` changed): `linkChanges` counts the writes of a function node's input
    // other than an instance switch, `appliedInstance` is the serial of the board instance whose
    // variables the inputs were last switched to. An instance switch sets the same sources for
    // the same instance, so a node keeps its arguments, without reading its input pins, while
    // both stay the same.
    static inline uint64_t linkChanges = 0;      // main thread only
    static inline uint64_t appliedInstance = 0;  // main thread only

    int32_t id = -1;
    int32_t linkedPinId = -1;
    bool isReference = false;
    std::string name;
    Pin* linkedPin = nullptr;  // the output whose cell supplies the argument
    // The argument's type descriptor.
    TypeId typeId = 0;
    uint32_t kind = 0;
    uint32_t size = 0;
    // An entity id read from an "unsigned long long" output into an "int" argument.
    int32_t converted = 0;

    InputPin() = default;
    // Keeps the ids, the flag, the name and the descriptor; unlinked.
    InputPin(const InputPin& other)
        : id(other.id),
          linkedPinId(other.linkedPinId),
          isReference(other.isReference),
          name(other.name),
          typeId(other.typeId),
          kind(other.kind),
          size(other.size) {}
    InputPin& operator=(const InputPin&) = delete;
};

struct FlowPin {
    int32_t id = -1;
    int32_t linkId = -1;
    bool flag = false;
    std::string name;
    BBNode* target = nullptr;  // the node run next along this flow
};

}  // namespace BK
