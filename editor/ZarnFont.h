#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// The window's typeface, made from the embedded Oswald data once per process and shared by
// every editor through copies.
class ZarnFont
{
public:
    ZarnFont() = delete;

    // Makes a new font from the embedded data on every call; only getFont calls it.
    static juce::Font createFont();

    // A copy of the one font of the process, made on the first call.
    static juce::Font getFont();

    // The font for the given TrueType data, or JUCE's default typeface at height 14 when the
    // platform refuses the data.
    static juce::Font createFontFrom (const void* data, std::size_t size);

    // How many times createFont has run in this process.
    static int fontsCreated();
};
