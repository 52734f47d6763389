/*
 * Shared fixture helpers for the editor tests. open makes the editor through the processor and
 * openAt resizes it. render paints the whole component tree into a fresh software image, and
 * settle paints, runs the editor's timer once and paints again. press builds a mouse-down event
 * and hands it straight to the editor. A global gtest environment keeps the JUCE GUI initialised
 * for the whole test program, and the colour helpers compare pixels channel by channel.
 */
#include "EditorTestSupport.h"

#include <cstdlib>

namespace
{
// JUCE's GUI side lives for the whole test program.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// Registration runs during static initialisation, and gtest takes ownership of the environment
// object.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
} // namespace

Editor& EditorFixture::open()
{
    // dynamic_cast gives the concrete Editor type. Any other type returned by createEditor becomes
    // null and fails the expectation.
    editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
    EXPECT_NE (editor, nullptr);
    return *editor;
}

Editor& EditorFixture::openAt (int width, int height)
{
    open();
    editor->setSize (width, height);
    return *editor;
}

void EditorFixture::setGeneratorMode (bool generator)
{
    // Synchronous notification runs the slider's listeners at once, since no message loop runs to
    // deliver them.
    slider (genMode).setValue (generator ? 1.0 : 0.0, juce::sendNotificationSync);
}

void EditorFixture::fillCapture (float left, float right)
{
    for (auto& point : processor.leftCapture)
        point.store (left);
    for (auto& point : processor.rightCapture)
        point.store (right);
}

juce::Image EditorFixture::render()
{
    // The image starts cleared and uses the software type, so its pixels can be read back with
    // getPixelAt.
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor->paintEntireComponent (g, false);
    return image;
}

juce::Image EditorFixture::settle()
{
    // The first paint's image is discarded. It only runs the paint side effects before the timer
    // tick places the controls.
    render();
    EditorTestAccess::tick (*editor);
    return render();
}

void EditorFixture::press (float x, float y, juce::ModifierKeys buttons)
{
    const juce::Point<float> position { x, y };
    const auto now = juce::Time::getCurrentTime();
    // The event uses the same point for its current and mouse-down positions, in editor
    // coordinates, with a click count of 1.
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), position, buttons,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  editor.get(), editor.get(), now, position, now, 1, false);
    editor->mouseDown (event);
}

bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Only red, green and blue are compared, each within the tolerance on the 0 to 255 scale.
    // Alpha is ignored.
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

bool isWhitish (juce::Colour colour)
{
    return colour.getRed() > 220 && colour.getGreen() > 220 && colour.getBlue() > 220;
}

juce::Colour whiteOverGrey (float alpha)
{
    return juce::Colours::grey.overlaidWith (juce::Colours::white.withAlpha (alpha));
}

bool anyWhitish (const juce::Image& image, juce::Rectangle<int> area)
{
    // Clipping to the image keeps the scan inside it. An area wholly outside gives an empty loop
    // and false.
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (isWhitish (image.getPixelAt (x, y)))
                return true;
    return false;
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt (x, y);
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    // The failure message gives both colours in hex without alpha.
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is #"
                                         << actual.toDisplayString (false) << ", expected #"
                                         << expected.toDisplayString (false);
}
