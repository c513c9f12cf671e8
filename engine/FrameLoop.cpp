// One frame of the engine context: frame limiter, fixed 1/60 s steps (input polling, input,
// gameplay and scene lists), the frame list, then the end-of-frame work (the log's messages on
// to the editor among it).

#include "core/Clock.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "engine/GameWindow.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "input/InputManager.h"
#include "managers/SceneManager.h"
#include "managers/TimeManager.h"
#include "platform/Log.h"
#include "rendering/DebugRendererSystem.h"
#include "rendering/FBOManager.h"

namespace BK::Engine {

using BKCS::SystemList;
using Manager::TimeManager;

void GameWindow::RunSystemList(SystemList list, float deltaTime) {
    const auto& members = world->Systems().List(list);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const int64_t start = Clock::Now();
        members[i]->Update(deltaTime);
        world->RecordSystemTime(list, i, Clock::ToSeconds(Clock::Now() - start));
    }
}

void GameWindow::UpdateGameplaySystems(float deltaTime) {
    RunSystemList(SystemList::Gameplay, deltaTime);
}

void GameWindow::UpdateSceneSystems(float deltaTime) {
    RunSystemList(SystemList::Scene, deltaTime);
}

// The messages logged since the previous frame, from any thread, as LogMessage events on the main
// thread. The first frame runs after Editor::Init, so the start-up's messages reach the log window.
static void PublishLoggedMessages() {
    for (Platform::LogEntry& entry : Platform::TakeLog()) {
        LogMessage message;
        message.message = std::move(entry.text);
        message.level = entry.level;
        EventBus::Publish(message);
    }
}

void GameWindow::Update() {
    TimeManager& time = *timeManager;
    const float frameStep = time.timeScale * time.measuredStep;
    const float fixedStep = time.timeScale * TimeManager::FixedStep;

    // Frame limiter: sleep to about 1 ms before the deadline, then spin on the clock.
    if (time.frameTime > 0.0f) {
        const int64_t deadline = time.lastReading + static_cast<int64_t>(static_cast<double>(time.frameTime) * 1e9);
        Clock::SleepUntilNear(deadline);
        while (time.frameTime >= Clock::ToSeconds(Clock::Now() - time.lastReading)) {
        }
    }
    if (time.resetClock) {
        time.lastReading = Clock::Now();
        time.resetClock = false;
    }
    const int64_t now = Clock::Now();
    time.measuredStep = Clock::ToSeconds(now - time.lastReading);
    time.lastReading = now;
    time.accumulator += time.measuredStep;

    const bool editorMode = EngineConfig().EditorActive;
    while (time.accumulator > TimeManager::FixedStep) {
        time.accumulator -= TimeManager::FixedStep;
        if (debugRendererSystem)
            debugRendererSystem->BeginStep();
        if (inputManager) {
            window->GetCursorScreenPosition(inputManager->cursorPoint.x, inputManager->cursorPoint.y);
            if (focused) {
                window->ScreenToClient(inputManager->cursorPoint.x, inputManager->cursorPoint.y);
                inputManager->UpdateMouse();
                inputManager->UpdateKeyboard();
                inputManager->UpdateGamepad();
            }
        }
        RunSystemList(SystemList::Input, frameStep);
        if (editorMode) {
            const int32_t state = SceneState();
            UpdateGameplaySystems(state == 0 || state == 2 ? 0.0f : fixedStep);
            UpdateSceneSystems(fixedStep);
            if (SceneState() == 4) {
                SceneStepOutEvent stepOut;
                EventBus::Publish(stepOut);
                SceneState() = 2;
            }
        } else {
            UpdateGameplaySystems(fixedStep);
            UpdateSceneSystems(fixedStep);
        }
    }
    if (debugRendererSystem)
        debugRendererSystem->EndSteps();
    RunSystemList(SystemList::Frame, frameStep);

    world->DestroyQueuedEntities();
    if (fboManager)
        fboManager->PostProcess();
    PublishLoggedMessages();
    if (editorMode && running && editor)
        editor->Update();

    Editor::WidgetFrameValues& widgets = Editor::WidgetFrame();
    widgets.widgetId = 0;
    if (widgets.committedEdit && sceneManager) {
        widgets.committedEdit = false;
        sceneManager->TakeSnapshot(false);  // one undo step for this frame's edits
    }
    widgets.column = 0;
    widgets.textEntered = false;

    if (sceneManager && sceneManager->changeRequested) {
        sceneManager->ChangeScene();
        sceneManager->changeRequested = false;
    }
}

}  // namespace BK::Engine
