/*
 * Tests the editor's lifetime: the stored size it opens at, and that closing writes the size back
 * before any child is deleted. It also covers the timer, opacity and resizing, the two-way binding
 * of every slider to its parameter, the styles and stacking order of the sliders and credits
 * panel, and the credits text. Finally it checks that sizes restored from saved state are capped
 * so the window can open and paint on a real X display.
 */
#include "EditorTestSupport.h"
#include "support/TestSupport.h"

#include "editor/CreditsText.h"
#include "host/X11Screen.h"

#include <string>
#include <vector>

namespace
{
// A stored width and height, and the size the editor is expected to open at.
struct StoredSizeCase
{
    int storedWidth, storedHeight, expectedWidth, expectedHeight;
};

// Records the stored size at the moment a control is deleted.
class DeletionWatcher : public juce::ComponentListener
{
public:
    explicit DeletionWatcher (Stelvane& p) : processor (p) {}

    // Called as each watched component is deleted. It reads the processor's stored size at that
    // moment, so a size written only after the children are gone would show up here as old values.
    void componentBeingDeleted (juce::Component&) override
    {
        seen.push_back ({ processor.editorWidth.load(), processor.editorHeight.load() });
    }

    Stelvane& processor;
    // One entry per deletion, in the order the components go.
    std::vector<std::pair<int, int>> seen;
};
} // namespace

using EditorLifecycle = EditorFixture;

TEST_F (EditorLifecycle, OpensAtTheStoredSizeOnlyWhenBothValuesArePositive)
{
    // The stored size is used only when both sides are above zero; zero or a negative value on
    // either side falls back to 1600 x 800. captureLength is set to 7 first, so the check shows
    // that open() publishes the width again.
    const std::vector<StoredSizeCase> cases {
        { 0, 0, 1600, 800 },
        { 900, 500, 900, 500 },
        { 900, 0, 1600, 800 },
        { 0, 500, 1600, 800 },
        { -1, 500, 1600, 800 },
        { 900, -7, 1600, 800 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.storedWidth) + " x " + std::to_string (c.storedHeight));
        processor.editorWidth = c.storedWidth;
        processor.editorHeight = c.storedHeight;
        processor.captureLength = 7;
        open();

        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (editor->getHeight(), c.expectedHeight);
        EXPECT_EQ (processor.captureLength.load(), c.expectedWidth);

        // Clears the editor and the stored size so the next case starts from the defaults.
        editor.reset();
        processor.editorWidth = 0;
        processor.editorHeight = 0;
    }
}

TEST_F (EditorLifecycle, ClosingStoresTheSizeBeforeAnyControlGoes)
{
    openAt (1234, 567);
    DeletionWatcher watcher (processor);
    for (auto* control : EditorTestAccess::sliders (*editor))
        control->addComponentListener (&watcher);
    EditorTestAccess::aboutBox (*editor).addComponentListener (&watcher);

    close();

    // 11 components are watched, the ten sliders and the credits panel. Each deletion must already
    // see 1234 x 567 stored.
    ASSERT_EQ (watcher.seen.size(), 11u);
    for (const auto& size : watcher.seen)
        EXPECT_EQ (size, std::make_pair (1234, 567));
    EXPECT_EQ (processor.captureLength.load(), 1234) << "closing leaves the last published width";

    // Opening again must reuse the size written at close.
    open();
    EXPECT_EQ (editor->getWidth(), 1234);
    EXPECT_EQ (editor->getHeight(), 567);
}

TEST_F (EditorLifecycle, OffersTheWindowAndRefreshesEvery33Milliseconds)
{
    EXPECT_TRUE (processor.hasEditor());
    open();
    EXPECT_TRUE (EditorTestAccess::timer (*editor).isTimerRunning());
    // 33 ms between refreshes is about 30 a second.
    EXPECT_EQ (EditorTestAccess::timer (*editor).getTimerInterval(), 33);
    EXPECT_TRUE (editor->isOpaque());
    EXPECT_TRUE (editor->isResizable());
    // The editor can be resized but has no corner component.
    EXPECT_EQ (editor->resizableCorner, nullptr);
}

TEST_F (EditorLifecycle, EveryControlIsBoundToItsParameterBothWays)
{
    const std::vector<std::pair<ParameterNames, float>> values {
        { xZoomFactor, 16.0f },
        { yZoomFactor, 1.5f },
        { yOffset, 4.0f },
        { genMode, 1.0f },
        { outputGainHigh, -3.0f },
        { outputGainLow, -30.0f },
        { durationHigh, 500.0f },
        { durationLow, 1000.0f },
        { frequency, 440.0f },
        { waveform, 2.0f },
    };

    // Every parameter is set before the editor opens, so the sliders must start from values they
    // never saw change.
    for (const auto& [parameter, value] : values)
        testsupport::setPlain (processor, queryParameter (parameter, {}).identifier, value);

    open();
    for (const auto& [parameter, value] : values)
    {
        const auto identifier = queryParameter (parameter, {}).identifier;
        SCOPED_TRACE (identifier);
        auto* p = processor.valueTreeState.getParameter (identifier);

        EXPECT_NEAR (slider (parameter).getValue(), value, 1e-3) << "opens showing the parameter";

        // Turning the control moves the parameter; automation moves the control.
        const double turned = slider (parameter).getMinimum();
        slider (parameter).setValue (turned, juce::sendNotificationSync);
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue()), turned, 1e-3);

        testsupport::setPlain (processor, identifier, value);
        EXPECT_NEAR (slider (parameter).getValue(), value, 1e-3);
    }
}

TEST_F (EditorLifecycle, KnobsHaveNoValueBoxAndTheModeSwitchIsAnEditableBar)
{
    open();
    for (auto* control : EditorTestAccess::sliders (*editor))
    {
        // The mode switch has a different style and is checked after the loop.
        if (control == &slider (genMode))
            continue;
        EXPECT_EQ (control->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (control->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (control->findColour (juce::Slider::thumbColourId), juce::Colours::white);
        EXPECT_TRUE (control->isVisible());
    }

    auto& modeSwitch = slider (genMode);
    EXPECT_EQ (modeSwitch.getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (modeSwitch.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (modeSwitch.isTextBoxEditable());
    EXPECT_EQ (modeSwitch.findColour (juce::Slider::trackColourId), juce::Colours::white.withAlpha (0.7f));
    EXPECT_EQ (modeSwitch.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::white.withAlpha (0.7f));
    EXPECT_TRUE (modeSwitch.isVisible());
}

TEST_F (EditorLifecycle, TheCreditsPanelStartsHiddenInFrontOfEveryControl)
{
    open();
    auto& panel = EditorTestAccess::aboutBox (*editor);

    EXPECT_FALSE (EditorTestAccess::aboutBoxVisible (*editor));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.getParentComponent(), editor.get());
    EXPECT_TRUE (panel.isMultiLine());
    EXPECT_TRUE (panel.isReadOnly());
    EXPECT_FALSE (panel.isCaretVisible());
    EXPECT_EQ (panel.findColour (juce::TextEditor::backgroundColourId), juce::Colours::black.withAlpha (0.4f));
    EXPECT_EQ (panel.getText(), juce::String::fromUTF8 (creditsText));

    // Back to front: analyzer knobs, generator knobs, mode switch, credits panel.
    const std::vector<ParameterNames> order { xZoomFactor, yZoomFactor, yOffset, outputGainHigh, outputGainLow,
                                              durationHigh, durationLow, frequency, waveform, genMode };
    // Ten sliders plus the panel. The panel is the last child, so it is painted over every
    // control.
    ASSERT_EQ (editor->getNumChildComponents(), 11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (editor->getChildComponent (i), &slider (order[static_cast<std::size_t> (i)])) << i;
    EXPECT_EQ (editor->getChildComponent (10), &panel);
}

TEST (CreditsText, IsUtf8ParagraphsCreditingTheFontAndTheFramework)
{
    const std::string text (creditsText);
    const auto decoded = juce::String::fromUTF8 (creditsText);

    // Valid UTF-8 of 1000 to 1500 bytes, in paragraphs separated by a single blank line, never
    // two.
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (creditsText, static_cast<int> (text.size())));
    EXPECT_GT (text.size(), 1000u);
    EXPECT_LT (text.size(), 1500u);
    EXPECT_NE (text.find ("\n\n"), std::string::npos);
    EXPECT_EQ (text.find ("\n\n\n"), std::string::npos);
    EXPECT_TRUE (decoded.contains ("Oswald"));
    EXPECT_TRUE (decoded.contains ("SIL Open Font License"));
    EXPECT_TRUE (decoded.contains ("JUCE"));
    EXPECT_TRUE (decoded.contains ("Corvell"));
}

// A saved state is outside input: a window opened at a restored size must paint on a real
// X display, where a side beyond the bound would overflow the window's back buffer.
TEST_F (EditorLifecycle, RestoredSizesOpenAndPaintOnTheDisplay)
{
    // Each side is capped at 8192: 25000 and the int maximum both open at 8192, and sides at or
    // below the cap pass through unchanged.
    const StoredSizeCase cases[] = {
        { 25000, 25000, 8192, 8192 },
        { 2147483647, 2147483647, 8192, 8192 },
        { 8192, 600, 8192, 600 },
        { 1200, 700, 1200, 700 },
    };

    measure::prepareDisplay();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.storedWidth) + " x " + std::to_string (c.storedHeight));
        // The size is stored as attributes of a PARAMETERS element and wrapped with
        // copyXmlToBinary, so it reaches the editor through setStateInformation like any saved
        // state.
        juce::XmlElement document ("PARAMETERS");
        document.setAttribute ("editorWidth", c.storedWidth);
        document.setAttribute ("editorHeight", c.storedHeight);
        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary (document, bytes);
        processor.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));

        open();
        ASSERT_EQ (editor->getWidth(), c.expectedWidth);
        ASSERT_EQ (editor->getHeight(), c.expectedHeight);

        // The editor goes onto the desktop as a real window, and the pending repaint is forced to
        // run at once, so painting at the capped size happens inside the test.
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        editor->repaint();
        peer->performAnyPendingRepaintsNow();

        // Closes before the next case loads its own state and opens a new editor.
        close();
    }
}
