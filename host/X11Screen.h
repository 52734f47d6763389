#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/types.h>

// The X display the analyzer's window is shown on, and reading its pixels back. A hosted
// plug-in's editor is a native window embedded in ours, so only the X server has its picture.
namespace measure
{
// A virtual X server this process started because DISPLAY was unset; stopped on destruction.
class OwnXServer
{
public:
    OwnXServer() = default;
    ~OwnXServer();

    // Starts Xvfb with a 4096x1200x24 screen and points DISPLAY at it. Throws std::runtime_error.
    void start();

private:
    pid_t pid = -1;
};

// Installs a non-fatal X error handler and creates the atoms JUCE's window code looks up
// without creating them (on a bare server without a window manager they don't exist).
void prepareDisplay();

// Installs the non-fatal handler again (a plug-in's own windowing code may have replaced it).
void installErrorHandler();

// The pixels of a shown top-level component, including the native windows embedded in it.
// Throws std::runtime_error when the window is not on the screen.
juce::Image grabWindow (juce::Component& topLevel);
} // namespace measure
