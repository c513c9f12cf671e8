// Programmer-error checks: a failed BK_ASSERT prints the condition and message, then aborts.
// Bad content (files, scripts, user text) never reaches these; it is reported and skipped instead.
#pragma once

#include <cstdio>
#include <cstdlib>

#define BK_ASSERT(condition, message)                                                                            \
    do {                                                                                                         \
        if (!(condition)) {                                                                                      \
            std::fprintf(stderr, "%s:%d: assertion '%s' failed: %s\n", __FILE__, __LINE__, #condition, message); \
            std::abort();                                                                                        \
        }                                                                                                        \
    } while (0)

// Checks that guard hot paths (component access) in debug builds only.
#ifdef NDEBUG
#define BK_DEBUG_ASSERT(condition, message) ((void)0)
#else
#define BK_DEBUG_ASSERT(condition, message) BK_ASSERT(condition, message)
#endif
