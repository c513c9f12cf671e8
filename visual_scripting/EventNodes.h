// Event nodes: the binding of a node to one event structure on the event bus (EventModel<T>) and
// the factory of event-node prototypes (MakeEventNode<T>): one output pin per reflected member of
// T whose type is a plain number, in the members' name order. When its event is published, an
// active binding whose board is runnable writes member k into output pin k (checking the pin's
// type and size) and runs the node once, which runs the board's flow once per entity instance.
// Depends on the event bus, the event reflection tables and visual_scripting/BBNode.h.
#pragma once

#include <memory>
#include <string>

#include "core/EventBus.h"
#include "events/EventReflection.h"
#include "visual_scripting/BBNode.h"

namespace BK::Manager {
class BlackboardManager;
}

namespace BK::VisualScripting {

namespace Detail {
// Appends a pin of the member's type (by display name) holding the value at `address`; false
// when the type is no plain number.
bool AppendMemberPin(EventNode& node, Reflection::TypeId type, const void* address);
// Writes the value at `address` into the pin when the pin's cell has the member's type and size.
void WriteMember(Pin& pin, Reflection::TypeId type, const void* address);
// The runnable check of the installed board manager.
bool BoardRunnable(uint16_t boardId);
}  // namespace Detail

template <class T>
class EventModel final : public EventConcept {
public:
    explicit EventModel(EventNode* node) : owner(node) {
        EventBus::Subscribe<T>(this, [this](const T* event) { return OnEvent(event); });
    }
    ~EventModel() override { EventBus::Unsubscribe(this); }
    EventModel(const EventModel&) = delete;
    EventModel& operator=(const EventModel&) = delete;

    void SetActive(bool on) override { active = on; }
    bool IsActive() const override { return active; }
    std::unique_ptr<EventConcept> Clone(EventNode* node) const override {
        auto model = std::make_unique<EventModel<T>>(node);
        model->active = false;
        return model;
    }

    bool OnEvent(const T* event) {
        // The binding alone decides; the node's own active flag is what the board file and the
        // editor show.
        if (!active || !owner || !event || !Detail::BoardRunnable(owner->boardId))
            return false;
        if (!owner->outputs.empty()) {
            auto* descriptor = Reflection::EnsureRegistered<T>();
            std::size_t k = 0;
            for (const auto& [memberName, member] : descriptor->members) {
                if (k >= owner->outputs.size())
                    break;
                void* address = member->GetAddress(const_cast<T*>(event));
                if (address)
                    Detail::WriteMember(owner->outputs[k], member->typeId, address);
                ++k;
            }
        }
        owner->Run();
        return false;
    }

    EventNode* owner = nullptr;
    bool active = true;
};

template <class T>
std::shared_ptr<EventNode> MakeEventNode(std::string name, int32_t group, int32_t subgroup) {
    auto node = std::make_shared<EventNode>(std::move(name), group, subgroup);
    node->model = std::make_unique<EventModel<T>>(node.get());
    auto* descriptor = Reflection::EnsureRegistered<T>();
    T sample{};
    for (const auto& [memberName, member] : descriptor->members) {
        if (const void* address = member->GetAddress(&sample))
            Detail::AppendMemberPin(*node, member->typeId, address);
    }
    return node;
}

// Registers a prototype of every kind of the catalogue (visual_scripting/EventNodeCatalogue.h),
// in its order; each prototype's binding is off.
void RegisterEventNodes(Manager::BlackboardManager& manager);

}  // namespace BK::VisualScripting
