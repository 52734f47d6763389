/*
 * Builds the window's font from the embedded Oswald data, keeps one copy for the whole process,
 * and counts each build for fontsCreated.
 */
#include "ZarnFont.h"

#include <BinaryData.h>

#include <atomic>

namespace
{
std::atomic<int> createCount { 0 };
}

juce::Font ZarnFont::createFontFrom (const void* data, std::size_t size)
{
    if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, size))
        return juce::Font (juce::FontOptions (typeface));

    return juce::Font (juce::FontOptions (14.0f));
}

juce::Font ZarnFont::createFont()
{
    createCount.fetch_add (1, std::memory_order_relaxed);
    return createFontFrom (BinaryData::OswaldVariableFont_wght_ttf,
                           static_cast<std::size_t> (BinaryData::OswaldVariableFont_wght_ttfSize));
}

juce::Font ZarnFont::getFont()
{
    // A function-local static is initialised only once, even across threads, so createFont runs on
    // the first call alone.
    static const juce::Font customTypeface = createFont();
    return customTypeface;
}

int ZarnFont::fontsCreated()
{
    return createCount.load (std::memory_order_relaxed);
}
