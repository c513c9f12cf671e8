// The engine's time base: the clock reading the frame loop measures from, the fixed-step
// accumulator, the frame limiter's frame time, the last measured step and the time scale.
// Measurement restarts when play starts and when the window gains or loses focus.
#pragma once

#include <cstdint>

namespace BK::Manager {

class TimeManager {
public:
    static constexpr float FixedStep = 0.016666668f;  // 1/60 in single precision

    TimeManager();
    ~TimeManager();
    TimeManager(const TimeManager&) = delete;
    TimeManager& operator=(const TimeManager&) = delete;

    // Drops the time measured so far: the next frame measures from the moment it is released.
    void Reset();

    float ScaledFixedStep() const { return timeScale * FixedStep; }
    float ScaledFrameStep() const { return timeScale * measuredStep; }

    int64_t lastReading;          // nanoseconds of the steady clock
    float accumulator = 0.0f;     // seconds not yet consumed by fixed steps
    float frameTime = FixedStep;  // minimum frame duration; start-up sets 1 / TargetFPS
    float measuredStep = FixedStep;
    float timeScale = 1.0f;
    bool resetClock = false;
};

}  // namespace BK::Manager
