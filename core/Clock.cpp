// Steady-clock source with a test override, and the frame limiter's wait.
#include "core/Clock.h"

#include <chrono>
#include <thread>

namespace BK::Clock {

namespace {
int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
Source currentSource = &SteadyNow;
}  // namespace

int64_t Now() {
    return currentSource();
}

void SetSource(Source source) {
    currentSource = source ? source : &SteadyNow;
}

void SleepUntilNear(int64_t deadline) {
    constexpr int64_t spinMargin = 1'000'000;  // the last millisecond is spun for precision
    if (currentSource != &SteadyNow)
        return;
    const int64_t remaining = deadline - SteadyNow();
    if (remaining > spinMargin)
        std::this_thread::sleep_for(std::chrono::nanoseconds(remaining - spinMargin));
}

}  // namespace BK::Clock
