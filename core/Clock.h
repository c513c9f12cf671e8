// The steady clock the frame loop and the time manager read, in nanoseconds.
// Tests replace the source with a controllable one.
#pragma once

#include <cstdint>

namespace BK::Clock {

using Source = int64_t (*)();

int64_t Now();                  // nanoseconds of the current source
void SetSource(Source source);  // nullptr restores the steady clock

// Seconds as the engine converts them: the count as a float, / 1000000.0, / 1000.0.
inline float ToSeconds(int64_t nanoseconds) {
    return static_cast<float>(nanoseconds) / 1000000.0f / 1000.0f;
}

// Sleeps until about 1 ms before `deadline` (steady clock only); the caller spins the rest.
void SleepUntilNear(int64_t deadline);

}  // namespace BK::Clock
