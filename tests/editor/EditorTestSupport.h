#pragma once

#include "editor/Editor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>

// Reaches the editor's private parts for the tests.
class EditorTestAccess
{
public:
    static void tick (Editor& editor) { editor.timerCallback(); }
    static bool aboutBoxVisible (const Editor& editor) { return editor.aboutBoxVisible; }
    static juce::TextEditor& aboutBox (Editor& editor) { return editor.aboutBox; }
    static int displayWidth (const Editor& editor) { return editor.displayWidth; }
    static const juce::Font& font (const Editor& editor) { return editor.font; }
    static const juce::Timer& timer (const Editor& editor) { return editor; }

    // The ten controls in the order of the parameters.
    static std::array<juce::Slider*, 10> sliders (Editor& editor)
    {
        return { &editor.xZoomFactorSlider, &editor.yZoomFactorSlider, &editor.yOffsetSlider,
                 &editor.genModeSlider, &editor.outputGainHighSlider, &editor.outputGainLowSlider,
                 &editor.durationHighSlider, &editor.durationLowSlider, &editor.frequencySlider,
                 &editor.waveformSlider };
    }

    static juce::Slider& slider (Editor& editor, ParameterNames parameter)
    {
        return *sliders (editor)[static_cast<std::size_t> (parameter)];
    }
};

// One processor and its editor, driven by hand: no message loop runs in these tests.
class EditorFixture : public ::testing::Test
{
protected:
    Stelvane processor;
    std::unique_ptr<Editor> editor;

    Editor& open();
    Editor& openAt (int width, int height);
    void close() { editor.reset(); }

    juce::Slider& slider (ParameterNames parameter) { return EditorTestAccess::slider (*editor, parameter); }
    void setGeneratorMode (bool generator);
    void fillCapture (float left, float right);

    // Paints the whole window, controls included, into a software image.
    juce::Image render();
    // A paint followed by a timer tick, which brings every control to its place.
    juce::Image settle();

    void press (float x, float y, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
};

// Colour checks with a little room for anti-aliasing.
bool near (juce::Colour actual, juce::Colour expected, int tolerance = 6);
bool isWhitish (juce::Colour colour);
// Grey (0x808080) under white at the given alpha.
juce::Colour whiteOverGrey (float alpha);
// Whether any pixel of the area is close to white.
bool anyWhitish (const juce::Image& image, juce::Rectangle<int> area);

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 6);
