// Board system: play-state handlers, the per-update stamp and event.
#include "visual_scripting/BlackboardSystem.h"

#include "components/BlackboardComponent.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/Events.h"
#include "visual_scripting/BlackboardManager.h"

namespace BK::System {

using Manager::BlackboardManager;

namespace {

// Switches the event nodes of every board on or off together. Other node kinds are left as they
// are.
void SetAllBindings(BlackboardManager& manager, bool active) {
    for (const auto& [id, board] : manager.Boards()) {
        for (const auto& node : board->nodes.Of<EventNode>())
            node->SetActive(active);
    }
}

}  // namespace

void BlackboardSystem::Init() {
    Subscribe<AddNewBlackboard>(this, [](const AddNewBlackboard* event) {
        if (auto* manager = BlackboardManager::Current(); manager && event)
            manager->CreateBoard(event->name, false);
        return true;
    });
    Subscribe<AddBlackboardToComponentEvent>(this, [this](const AddBlackboardToComponentEvent* event) {
        auto* manager = BlackboardManager::Current();
        if (!event || !manager || !mWorld)
            return true;
        auto [component, found] = mWorld->TryGetComponent<Component::BlackboardComponent>(event->entity);
        if (!found || !component)
            return true;
        // An unknown board id makes GetBoard return null, and nothing is attached when no instance
        // comes back. The component's entry is a weak reference that Update has to lock before
        // use, so it does not keep the instance alive.
        if (auto data = manager->CreateBlackboardData(manager->GetBoard(event->boardId), event->entity))
            component->boardDatas.push_back(data);
        return true;
    });
    Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) {
        // Must come before the start event below, so that the event nodes are already active when
        // it is published.
        ResumeBoards();
        if (auto* manager = BlackboardManager::Current()) {
            // Instance variables feed the inputs the board's own variables are linked to.
            for (const auto& [id, board] : manager->Boards()) {
                const auto* list = manager->Instances(id);
                if (!list || list->empty())
                    continue;
                const auto& prototype = list->front();
                for (const auto& data : *list) {
                    // The prototype instance is the source of the links, so it is not a target.
                    if (data->dataId == 0 || data == prototype)
                        continue;
                    for (const auto& [nodeId, variable] : prototype->variables) {
                        // Matched by name, because an instance's copy of a variable has ids of its
                        // own. For example, if "Speed" of the prototype is linked to pin 41,
                        // "Speed" of instances 1 and 2 now points to pin 41 too. An instance
                        // without that variable is skipped.
                        if (VariableNode* own = data->FindVariable(variable->name)) {
                            own->outputs[0].linkedPin = variable->outputs[0].linkedPin;
                            own->outputs[0].linkedPinId = variable->outputs[0].linkedPinId;
                        }
                    }
                }
            }
        }
        BlackboardStartEvent start;
        EventBus::Publish(start);
        return false;
    });
    Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) {
        PauseBoards();
        return false;
    });
    Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) {
        ResumeBoards();
        return false;
    });
    Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) {
        PauseBoards();
        return false;
    });
    Subscribe<NewSceneEvent>(this, [this](const NewSceneEvent*) {
        PauseBoards();
        return false;
    });
    Subscribe<SceneResetBBEvent>(this, [](const SceneResetBBEvent*) {
        if (auto* manager = BlackboardManager::Current())
            manager->ResetBoards();
        return true;
    });
}

// Sets two flags: the system's own lets Update publish its event, the manager's makes event nodes
// created from now on start active.
void BlackboardSystem::ResumeBoards() {
    running = true;
    if (auto* manager = BlackboardManager::Current()) {
        manager->running = true;
        SetAllBindings(*manager, true);
    }
}

void BlackboardSystem::PauseBoards() {
    // Cleared before the manager is looked up, so the update event stops even when there is no
    // manager.
    running = false;
    auto* manager = BlackboardManager::Current();
    if (!manager)
        return;
    manager->running = false;
    // The game alone keeps its bindings: pausing there only stops the update event.
    if (EngineConfig().EditorActive)
        SetAllBindings(*manager, false);
}

// Stamps the owners first and publishes second, so flows started by the update event find this
// update's owner. The stamping also goes on while the boards are paused.
void BlackboardSystem::Update(float deltaTime) {
    if (mWorld) {
        for (const Entity entity : mEntities) {
            // An inactive entity keeps its init flag unset, so its first-time setup waits until it
            // is active.
            if (!mWorld->Entities().IsActive(entity))
                continue;
            auto& component = mWorld->GetComponent<Component::BlackboardComponent>(entity);
            component.ownerID = entity;
            for (const auto& reference : component.boardDatas) {
                const auto data = reference.lock();
                if (!data)
                    continue;
                data->owner = entity;
                // init belongs to the component, not to one instance: "EntityID" is written for
                // the instances present at the first active update, while the owner is refreshed
                // on each one.
                if (!component.init) {
                    if (VariableNode* entityId = data->FindVariable("EntityID"); entityId && entityId->value)
                        entityId->value->Set<int>(static_cast<int>(entity));
                }
            }
            component.init = true;
        }
    }
    if (running) {
        BlackboardUpdateEvent update;
        update.deltaTime = deltaTime;
        EventBus::Publish(update);
    }
}

void BlackboardSystem::Exit() {
    // The handlers were subscribed under this object and several capture it, so they must be gone
    // before it is destroyed.
    Unsubscribe(this);
}

}  // namespace BK::System
