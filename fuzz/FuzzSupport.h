// Shared pieces of the fuzz targets: the engine's messages silenced (a refused input prints a
// sentence, and printing every one would slow the run to a crawl), and a check that aborts, so
// that libFuzzer records the input, when a property of an accepted input does not hold.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

inline void SilenceMessages() {
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
}

inline void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "Property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace Fuzz
