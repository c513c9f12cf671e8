// Event-node pins by member type, and the catalogue of event-node kinds.
#include "visual_scripting/EventNodes.h"

#include <cstring>
#include <vector>

#include "visual_scripting/EventNodeCatalogue.h"

#include "visual_scripting/BlackboardManager.h"

namespace BK::VisualScripting {

namespace Detail {

namespace {

// The plain number types event members may have, in the order they are tried.
template <class F>
bool WithNumberType(const std::string& display, F&& visit) {
#define BK_TRY(T, NAME)                  \
    if (display == NAME) {               \
        visit(static_cast<T*>(nullptr)); \
        return true;                     \
    }
    BK_TRY(bool, "bool")
    BK_TRY(char, "char")
    BK_TRY(short, "short")
    BK_TRY(int, "int")
    BK_TRY(long, "long")
    BK_TRY(unsigned char, "unsigned char")
    BK_TRY(unsigned short, "unsigned short")
    BK_TRY(unsigned int, "unsigned int")
    BK_TRY(unsigned long, "unsigned long")
    BK_TRY(long long, "long long")
    BK_TRY(unsigned long long, "unsigned long long")
    BK_TRY(float, "float")
    BK_TRY(double, "double")
    BK_TRY(long double, "long double")
#undef BK_TRY
    return false;
}

const std::string* DisplayName(Reflection::TypeId type) {
    TypeNameRegistry& registry = TypeNameRegistry::Instance();
    const auto id = static_cast<TypeId>(type);
    return registry.Find(id) ? &registry[id] : nullptr;
}

// The member's value as its cell stores it (an event's long is read at its 4 bytes).
template <class T>
typename CellType<T>::Stored ReadMember(const void* address) {
    typename CellType<T>::Stored value{};
    std::memcpy(&value, address, sizeof(value));
    return value;
}

}  // namespace

bool AppendMemberPin(EventNode& node, Reflection::TypeId type, const void* address) {
    const std::string* display = DisplayName(type);
    if (!display)
        return false;
    return WithNumberType(*display, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        node.AddOutputPin<T>(static_cast<T>(ReadMember<T>(address)), *display);
    });
}

void WriteMember(Pin& pin, Reflection::TypeId type, const void* address) {
    const std::string* display = DisplayName(type);
    if (!display || !pin.value || !pin.value->data)
        return;
    WithNumberType(*display, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if (pin.value->typeId != CellType<T>::id || pin.value->size != CellType<T>::size)
            return;
        pin.value->Set<T>(static_cast<T>(ReadMember<T>(address)));
    });
}

bool BoardRunnable(uint16_t boardId) {
    auto* manager = Manager::BlackboardManager::Current();
    return manager && manager->IsBoardRunnable(boardId);
}

}  // namespace Detail

std::span<const EventNodeKind> EventNodeCatalogue() {
    static const std::vector<EventNodeKind> kinds = [] {
        std::vector<EventNodeKind> all;
        for (const auto slice : {MouseEventNodes(), LifecycleEventNodes(), GamepadEventNodes(), KeyEventNodes()})
            all.insert(all.end(), slice.begin(), slice.end());
        return all;
    }();
    return kinds;
}

void RegisterEventNodes(Manager::BlackboardManager& manager) {
    // Entity pins are typed "unsigned long long": the name must be known before the pins are made.
    TypeNameRegistry::Instance().Register(CellType<unsigned long long>::id, "unsigned long long");
    for (const EventNodeKind& kind : EventNodeCatalogue())
        manager.RegisterEventNode(kind.Make());
}

}  // namespace BK::VisualScripting
