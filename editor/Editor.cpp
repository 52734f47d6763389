/*
 * Builds the plug-in window around the processor. The constructor restores the size saved in the
 * processor, binds each knob to its parameter through a slider attachment, styles the controls and
 * starts the timer that drives every later repaint and layout pass. The current width goes out
 * through the captureLength atomic so that the capture holds one point per pixel column, and
 * resized keeps that value current. The destructor writes the size back to the processor.
 * isGeneratorMode is read by both paint and layout to decide which knobs show.
 */
#include "Editor.h"

#include "CreditsText.h"
#include "ZarnFont.h"

namespace
{
constexpr int defaultWidth = 1600;
constexpr int defaultHeight = 800;
} // namespace

// Members are built in declaration order, so the three slider lists bind references to sliders
// that already exist. Each attachment then joins its slider to the parameter with the same
// identifier, and the slider takes on the stored value.
Editor::Editor (Stelvane& owner, std::atomic<int>& captureLength)
    : juce::AudioProcessorEditor (owner),
      processorRef (owner),
      aboutBox (juce::String(), 0),
      font (ZarnFont::getFont()),
      publishedWidth (&captureLength),
      analyzerSliders { { "xZoomFactorSlider", xZoomFactorSlider },
                        { "yZoomFactorSlider", yZoomFactorSlider },
                        { "yOffsetSlider", yOffsetSlider } },
      generatorSliders { { "outputGainHighSlider", outputGainHighSlider },
                         { "outputGainLowSlider", outputGainLowSlider },
                         { "durationHighSlider", durationHighSlider },
                         { "durationLowSlider", durationLowSlider },
                         { "frequencySlider", frequencySlider },
                         { "waveformSlider", waveformSlider } },
      modeSliders { { "genModeSlider", genModeSlider } },
      xZoomFactorAttachment (std::make_unique<Attachment> (owner.valueTreeState, "xZoomFactor", xZoomFactorSlider)),
      yZoomFactorAttachment (std::make_unique<Attachment> (owner.valueTreeState, "yZoomFactor", yZoomFactorSlider)),
      yOffsetAttachment (std::make_unique<Attachment> (owner.valueTreeState, "yOffset", yOffsetSlider)),
      genModeAttachment (std::make_unique<Attachment> (owner.valueTreeState, "genMode", genModeSlider)),
      outputGainHighAttachment (std::make_unique<Attachment> (owner.valueTreeState, "outputGainHigh", outputGainHighSlider)),
      outputGainLowAttachment (std::make_unique<Attachment> (owner.valueTreeState, "outputGainLow", outputGainLowSlider)),
      durationHighAttachment (std::make_unique<Attachment> (owner.valueTreeState, "durationHigh", durationHighSlider)),
      durationLowAttachment (std::make_unique<Attachment> (owner.valueTreeState, "durationLow", durationLowSlider)),
      frequencyAttachment (std::make_unique<Attachment> (owner.valueTreeState, "frequency", frequencySlider)),
      waveformAttachment (std::make_unique<Attachment> (owner.valueTreeState, "waveform", waveformSlider))
{
    // Layout reads displayWidth. It holds this pre-setSize width only until paint replaces it with
    // the painted width, which is never below 450.
    displayWidth = getWidth();
    setOpaque (true);
    setResizable (true, false);

    // The stored size is used whole or not at all.
    const int storedWidth = processorRef.editorWidth.load (std::memory_order_relaxed);
    const int storedHeight = processorRef.editorHeight.load (std::memory_order_relaxed);
    if (storedWidth > 0 && storedHeight > 0)
        setSize (storedWidth, storedHeight);
    else
        setSize (defaultWidth, defaultHeight);

    // One captured point per pixel column.
    publishedWidth->store (getWidth(), std::memory_order_release);

    // Both knob sets get the same rotary style with no text box, because their labels and the
    // generator read-outs are painted instead.
    for (const auto* list : { &analyzerSliders, &generatorSliders })
    {
        for (const auto& entry : *list)
        {
            auto& slider = entry.second.get();
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
            addAndMakeVisible (slider);
        }
    }

    // The mode switch is a bar with its value shown in a box below it, next to the painted
    // GENERATOR label.
    for (const auto& entry : modeSliders)
    {
        auto& slider = entry.second.get();
        const auto switchColour = juce::Colours::white.withAlpha (0.7f);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setColour (juce::Slider::trackColourId, switchColour);
        slider.setColour (juce::Slider::textBoxOutlineColourId, switchColour);
        addAndMakeVisible (slider);
    }

    aboutBox.setMultiLine (true, true);
    aboutBox.setReadOnly (true);
    aboutBox.setScrollbarsShown (true);
    aboutBox.setCaretVisible (false);
    // The credits text is UTF-8 and contains non-ASCII characters, so it is decoded as UTF-8.
    aboutBox.setText (juce::String::fromUTF8 (creditsText), true);
    aboutBox.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black.withAlpha (0.4f));
    addAndMakeVisible (aboutBox);
    // The panel stays hidden until mouseDown opens it, and aboutBoxVisible mirrors this state.
    aboutBox.setVisible (false);

    startTimer (timerIntervalMs);
}

Editor::~Editor()
{
    // Stored before any control goes, so a save made after closing carries the closing size.
    processorRef.editorWidth.store (getWidth(), std::memory_order_relaxed);
    processorRef.editorHeight.store (getHeight(), std::memory_order_relaxed);
}

bool Editor::isGeneratorMode() const
{
    // Exactly 0 is analyzer mode; any other value, even a typed fraction, is generator mode.
    return ! juce::exactlyEqual (genModeSlider.getValue(), 0.0);
}
