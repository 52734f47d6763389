/*
 * Places the controls using the width that paint last stored, refreshes them on every timer tick,
 * and opens or closes the credits panel on clicks.
 */
#include "Editor.h"

#include <algorithm>

void Editor::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // The panel is inset 120 px on every side. The clamp stops a window under 240 px from
    // producing a negative size.
    aboutBox.setBounds (120, 120, std::max (width - 240, 0), std::max (height - 240, 0));

    const bool generator = isGeneratorMode();

    // Horizontal positions follow the painted width, so they settle one tick after a paint.
    const int W = displayWidth;
    xZoomFactorSlider.setBounds (W - 244, 0, 80, 80);
    yZoomFactorSlider.setBounds (W - 162, 0, 80, 80);
    yOffsetSlider.setBounds (W - 80, 0, 80, 80);
    // The switch follows the GENERATOR label, which paint lifts by 80 px in generator mode: y 50
    // there and y 130 in analyzer mode.
    genModeSlider.setBounds (W - 90, generator ? infoTop - 40 : infoTop + 40, 60, 22);

    // The knobs form a 360 px grid of 120 px knobs centred on W / 2, so W = 1600 gives columns at
    // 620, 740 and 860.
    const int leftColumn = static_cast<int> (W * 0.5 - 180.0);
    const int middleColumn = static_cast<int> (W * 0.5 - 60.0);
    const int rightColumn = static_cast<int> (W * 0.5 + 60.0);
    const int upperRow = static_cast<int> (height * 0.5 - 120.0);
    const int lowerRow = static_cast<int> (height * 0.5);
    outputGainHighSlider.setBounds (leftColumn, upperRow, 120, 120);
    outputGainLowSlider.setBounds (middleColumn, upperRow, 120, 120);
    frequencySlider.setBounds (rightColumn, upperRow, 120, 120);
    durationHighSlider.setBounds (leftColumn, lowerRow, 120, 120);
    durationLowSlider.setBounds (middleColumn, lowerRow, 120, 120);
    waveformSlider.setBounds (rightColumn, lowerRow, 120, 120);

    publishedWidth->store (width, std::memory_order_release);
}

// Every control is made visible here, and the queued paint then hides the other mode's knobs.
// Calling resized moves the switch after a mode change.
void Editor::timerCallback()
{
    repaint();

    for (const auto* list : { &analyzerSliders, &generatorSliders })
        for (const auto& entry : *list)
            entry.second.get().setVisible (true);

    genModeSlider.setVisible (true);
    resized();
}

void Editor::mouseDown (const juce::MouseEvent& event)
{
    if (aboutBoxVisible)
    {
        aboutBoxVisible = false;
        aboutBox.setVisible (false);
        return;
    }

    // The title strip opens the credits.
    if (static_cast<double> (event.position.x) < getWidth() * 0.5 + 100.0 && event.position.y < 80.0f)
    {
        aboutBoxVisible = true;
        aboutBox.setVisible (true);
    }
}
