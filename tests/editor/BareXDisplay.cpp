/*
 * Readies an X server that has no window manager for window tests: it installs an error handler
 * that returns 0, so X errors do not end the process, and interns a fixed list of window-manager
 * atoms so that they exist.
 */
#include "BareXDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void prepareBareXDisplay()
{
    XSetErrorHandler (ignoreXError);

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_MOVERESIZE",
                              "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS" })
        XInternAtom (display, name, False);

    // Waits for the server to handle the interning before the connection closes.
    XSync (display, False);
    XCloseDisplay (display);
}
