// What happens when the connection to the X display breaks (the server died or was killed).
// Xlib's default handler calls exit(), whose static destructors then talk to the dead connection
// again (destroying the window and the GL context) and can spin forever. The handler installed
// here instead prints which display was lost, runs the last-words callback, which may only write
// files (nothing may touch the window, GL or audio any more), and ends the process at once with
// status 1. Depends on Xlib.
#pragma once

#include <functional>

namespace Platform {

// The callback run before the process ends on a lost display; empty clears it.
void SetDisplayLostHandler(std::function<void()> handler);

// Installs the handler when SDL's video driver is X11 (no effect on other drivers). Called once
// the video subsystem runs; harmless to call again.
void WatchDisplayConnection();

}  // namespace Platform
