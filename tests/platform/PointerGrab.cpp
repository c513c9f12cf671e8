// Whether another X client holds the pointer: apart from the tests, since Xlib's macros clash with
// GoogleTest's names.
#include <X11/Xlib.h>

bool PointerHeldElsewhere() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync, None,
                                    None, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
    return result == AlreadyGrabbed;
}
