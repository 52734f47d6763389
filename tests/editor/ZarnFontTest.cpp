/*
 * Tests for the shared font. They check that the embedded data yields the Oswald family, that
 * editors of separate processors share one typeface made once per process, that copies of the font
 * are independent, and that unusable data falls back to the default typeface.
 */
#include "EditorTestSupport.h"

#include "editor/ZarnFont.h"

#include <array>

namespace
{
juce::String familyOf (const juce::Font& font)
{
    // A null typeface gives an empty name, which never equals the expected family.
    auto typeface = font.getTypefacePtr();
    return typeface != nullptr ? typeface->getName() : juce::String();
}
} // namespace

TEST (ZarnFont, TheEmbeddedDataGivesOswald)
{
    EXPECT_EQ (familyOf (ZarnFont::getFont()), "Oswald");
}

// Generator and analyzer windows open, close and open again: the typeface is made once.
TEST (ZarnFont, IsMadeOnceForEveryEditorOfTheProcess)
{
    Stelvane generator;
    Stelvane analyzer;
    std::unique_ptr<juce::AudioProcessorEditor> first (generator.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (analyzer.createEditor());
    first.reset();
    first.reset (generator.createEditor());

    // The count covers the whole process: three editors on two processors, one of them made again,
    // still created just one font.
    EXPECT_EQ (ZarnFont::fontsCreated(), 1);

    const auto& firstFont = EditorTestAccess::font (*dynamic_cast<Editor*> (first.get()));
    const auto& secondFont = EditorTestAccess::font (*dynamic_cast<Editor*> (second.get()));
    EXPECT_EQ (firstFont.getTypefacePtr(), secondFont.getTypefacePtr());
    EXPECT_EQ (familyOf (firstFont), "Oswald");
}

TEST (ZarnFont, ChangingACopysHeightLeavesTheSharedFontAlone)
{
    const float sharedHeight = ZarnFont::getFont().getHeight();
    auto copy = ZarnFont::getFont();
    // getFont hands out a copy, so setting a height on it leaves the shared font's height
    // unchanged.
    copy.setHeight (56.0f);

    EXPECT_FLOAT_EQ (copy.getHeight(), 56.0f);
    EXPECT_FLOAT_EQ (ZarnFont::getFont().getHeight(), sharedHeight);
}

TEST (ZarnFont, RefusedDataFallsBackToTheDefaultTypefaceAtHeight14)
{
    const std::array<char, 64> notAFont {};
    // 64 bytes that are not font data are refused, and the result is the default typeface at
    // height 14.
    const auto fallback = ZarnFont::createFontFrom (notAFont.data(), notAFont.size());

    EXPECT_FLOAT_EQ (fallback.getHeight(), 14.0f);
    EXPECT_NE (familyOf (fallback), "Oswald");
}
