/*
 * Gives the measurement host an X display and reads a shown window's pixels back from it.
 * OwnXServer::start launches Xvfb on a display number it picks and sets DISPLAY, so it must run
 * before anything opens a display. prepareDisplay then installs an error handler that ignores X
 * errors and creates the window-manager atoms on the server. Each grabWindow call opens its own
 * connection, checks that the window is viewable and lies fully on the screen, and copies that
 * rectangle of the root window into an RGB image.
 */
#include "X11Screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace measure
{
namespace
{
// Returning 0 lets Xlib carry on after an X error, where its default handler would end the
// process.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

struct DisplayCloser
{
    // DisplayPtr closes the connection on every exit path, including the throws in grabWindow.
    void operator() (Display* display) const { XCloseDisplay (display); }
};

using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr openDisplay()
{
    // Passing nullptr opens the display that DISPLAY names.
    DisplayPtr display (XOpenDisplay (nullptr));

    if (display == nullptr)
        throw std::runtime_error (std::string ("cannot open X display '") + (std::getenv ("DISPLAY") ? std::getenv ("DISPLAY") : "")
                                  + "'");

    return display;
}
} // namespace

OwnXServer::~OwnXServer()
{
    // pid is positive only after a successful spawn; waitpid reaps the terminated server so no
    // zombie is left.
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
}

void OwnXServer::start()
{
    int pipeFds[2];

    if (pipe (pipeFds) != 0)
        throw std::runtime_error ("cannot start Xvfb: no pipe");

    // Xvfb picks a free display number and writes it to the pipe.
    const std::string fd = std::to_string (pipeFds[1]);
    const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "4096x1200x24", "-nolisten", "tcp", nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The child closes the read end and keeps the write end whose number goes to -displayfd; its
    // stdout and stderr go to /dev/null.
    posix_spawn_file_actions_addclose (&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    const int failed = posix_spawnp (&pid, "Xvfb", &actions, nullptr, const_cast<char**> (argv), environ);
    posix_spawn_file_actions_destroy (&actions);
    // The parent closes its write end, so the read loop below ends at end of file if Xvfb exits
    // without writing.
    close (pipeFds[1]);

    if (failed != 0)
    {
        // Resetting pid keeps the destructor from signalling or waiting on a process that was
        // never started.
        pid = -1;
        close (pipeFds[0]);
        throw std::runtime_error ("DISPLAY is unset and Xvfb could not be started (install the xvfb package)");
    }

    std::string number;
    char c = 0;

    // This blocks until Xvfb writes its number and a newline; for example, "1\n" makes DISPLAY
    // ":1". End of file or a read error stops the loop too.
    while (read (pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;

    close (pipeFds[0]);

    if (number.empty())
        throw std::runtime_error ("Xvfb started but gave no display number");

    // The final 1 overwrites any DISPLAY value already set.
    setenv ("DISPLAY", (":" + number).c_str(), 1);
}

void installErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}

void prepareDisplay()
{
    installErrorHandler();
    auto display = openDisplay();

    // With only_if_exists False, interning creates each atom the server does not have yet.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_MOVERESIZE",
                              "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS" })
        XInternAtom (display.get(), name, False);

    // XSync waits until the server has handled the interning requests before the connection is
    // closed.
    XSync (display.get(), False);
}

juce::Image grabWindow (juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();

    if (peer == nullptr)
        throw std::runtime_error ("the analyzer window is not on the screen");

    auto display = openDisplay();
    // On X11 the peer's native handle holds the X window id in a pointer-sized value.
    const auto window = (Window) reinterpret_cast<std::uintptr_t> (peer->getNativeHandle());

    XWindowAttributes attributes {};

    // A zero status means the attributes could not be read; a window that is not viewable has
    // nothing on the screen to copy.
    if (XGetWindowAttributes (display.get(), window, &attributes) == 0 || attributes.map_state != IsViewable)
        throw std::runtime_error ("the analyzer window is not mapped on the X screen");

    // Read from the root window where ours lies: that is what the screen shows, embedded
    // plug-in windows included.
    const Window root = DefaultRootWindow (display.get());
    int x = 0;
    int y = 0;
    Window child = 0;
    // This gives the window's top-left corner in root-window coordinates, where the pixels are
    // read.
    XTranslateCoordinates (display.get(), window, root, 0, 0, &x, &y, &child);

    const int width = attributes.width;
    const int height = attributes.height;
    const int screenWidth = DisplayWidth (display.get(), DefaultScreen (display.get()));
    const int screenHeight = DisplayHeight (display.get(), DefaultScreen (display.get()));

    // The whole rectangle must lie inside the screen; otherwise the error message reports both
    // sizes and the position.
    if (x < 0 || y < 0 || x + width > screenWidth || y + height > screenHeight)
        throw std::runtime_error ("the analyzer window (" + std::to_string (width) + "x" + std::to_string (height) + " at "
                                  + std::to_string (x) + "," + std::to_string (y) + ") does not fit on the X screen ("
                                  + std::to_string (screenWidth) + "x" + std::to_string (screenHeight) + ")");

    XSync (display.get(), False);
    XImage* picture = XGetImage (display.get(), root, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (picture == nullptr)
        throw std::runtime_error ("cannot read the analyzer window's pixels from the X server");

    // Scales a masked colour field to 0..255. For a mask of 0xF800 the shift is 11 and the maximum
    // is 31, so a field of 31 gives 255 and 16 gives 131.
    const auto channel = [] (unsigned long pixel, unsigned long mask) -> juce::uint8
    {
        // A zero mask has no set bit, so the shift loop below would never end.
        if (mask == 0)
            return 0;

        int shift = 0;

        while (((mask >> shift) & 1) == 0)
            ++shift;

        const auto value = (pixel & mask) >> shift;
        const auto maximum = mask >> shift;
        return (juce::uint8) (value * 255 / maximum);
    };

    // The image is left uncleared because the loop below writes every pixel.
    juce::Image image (juce::Image::RGB, width, height, false);
    {
        // The inner scope ends the BitmapData before the image is returned.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const auto pixel = XGetPixel (picture, column, row);
                pixels.setPixelColour (column, row, juce::Colour (channel (pixel, picture->red_mask), channel (pixel, picture->green_mask), channel (pixel, picture->blue_mask)));
            }
    }

    // The XImage is freed only here; on each earlier throw it did not exist yet.
    XDestroyImage (picture);
    return image;
}
} // namespace measure
