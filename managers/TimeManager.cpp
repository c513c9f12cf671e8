// Time manager construction and its play and focus handlers.
#include "managers/TimeManager.h"

#include "core/Clock.h"
#include "core/EventBus.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"

namespace BK::Manager {

TimeManager::TimeManager() : lastReading(Clock::Now()) {
    // Runs Reset because the time spent before play would otherwise count as the first frame of
    // play.
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) {
        Reset();
        return false;
    });
    // Only the time scale goes back to 1 here; the accumulator and the clock reading are kept.
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) {
        timeScale = 1.0f;
        return false;
    });
    EventBus::Subscribe<WindowsGainFocusEvent>(this, [this](const WindowsGainFocusEvent*) {
        Reset();
        return false;
    });
    EventBus::Subscribe<WindowsLoseFocusEvent>(this, [this](const WindowsLoseFocusEvent*) {
        Reset();
        return false;
    });
}

TimeManager::~TimeManager() {
    // The handlers capture this, so they must not outlive the object.
    EventBus::Unsubscribe(this);
}

// Leaves timeScale and frameTime alone, so a focus change during play keeps the current scale.
void TimeManager::Reset() {
    accumulator = 0.0f;
    measuredStep = 0.0f;
    resetClock = true;
    lastReading = Clock::Now();
}

}  // namespace BK::Manager
