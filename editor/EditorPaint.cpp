/*
 * Paints the window from the processor's shared state and the knob values. It draws the
 * background, the generator backdrop, the decaying level meter, the titles, the read-outs of the
 * active mode and, in analyzer mode only, the time grid and both captured curves. Paint also
 * stores displayWidth, which layout and the curve loop reuse, and it sets each knob's visibility
 * to match the mode. The only value it writes back into the processor is the decayed peak level.
 */
#include "Editor.h"

#include "CurveGeometry.h"
#include "Readouts.h"

#include "common/ZarnCommon.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
void drawText (juce::Graphics& g, const std::string& text, int x, int y, int width, int height,
               juce::Justification justification, int maximumLines)
{
    g.drawFittedText (juce::String (text), x, y, width, height, justification, maximumLines);
}
} // namespace

void Editor::paint (juce::Graphics& g)
{
    const bool generator = isGeneratorMode();
    const int width = getWidth();
    const int height = getHeight();
    // Windows under 450 px wide are laid out as if 450 px wide. The curve reader derives the same
    // value from the image width.
    displayWidth = std::max (width, CurveGeometry::minimumDisplayWidth);
    const int D = displayWidth;
    const auto h = static_cast<float> (height);

    g.fillAll (juce::Colour (CurveGeometry::background));

    if (generator)
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        // This is a 400 by 240 backdrop centred on the real width, sitting behind the 360 by 240
        // knob grid that resized builds.
        g.fillRoundedRectangle ({ static_cast<float> (width * 0.5 - 200.0), static_cast<float> (height * 0.5 - 120.0),
                                  400.0f, 240.0f },
                                8.0f);
    }

    // Level meter, decayed once per paint.
    g.setColour (juce::Colours::limegreen);
    // Each paint multiplies the stored peak by 0.97, so an unrenewed peak halves in about 23
    // paints.
    const float peak = processorRef.peakLevel.load (std::memory_order_relaxed);
    // A peak of 1.0 reaches the top edge and 0.5 reaches the middle. jlimit keeps the line's end
    // between -h and 2h when the peak is very large.
    const float meterTop = h - peak * h;
    if (! std::isnan (meterTop))
        g.drawLine (static_cast<float> (D - 3), h, static_cast<float> (D - 3), juce::jlimit (-h, 2.0f * h, meterTop), 6.0f);
    // A level that is not finite would never decay: show it once, then drop it.
    processorRef.peakLevel.store (std::isfinite (peak) ? static_cast<float> (static_cast<double> (peak) * 0.97) : 0.0f,
                                  std::memory_order_relaxed);

    const double sampleRate = processorRef.currentSampleRate.load();
    const double samplesPerPoint = xZoomFactorSlider.getValue();

    // Titles.
    const bool wide = D > 600;
    // In generator mode the titles are centred over the full width, at least 300 px. Wide analyzer
    // windows centre them from x 150 in a width of D - 462, clear of the knobs. Narrow ones are
    // left-aligned at x 12. For example, D = 1600 in analyzer mode gives x 150 and width 1138.
    const int titleX = generator ? 0 : (wide ? 150 : 12);
    const int titleWidth = generator ? (width > 300 ? width : 300) : std::max (wide ? D - 462 : D - 186, 200);
    const auto titleJustification = (! generator && ! wide) ? juce::Justification::topLeft : juce::Justification::centredTop;
    g.setColour (juce::Colours::white);
    font.setHeight (wide ? 56.0f : 32.0f);
    g.setFont (font);
    drawText (g, "CORVELL", titleX, 0, titleWidth, 200, titleJustification, 1);
    font.setHeight (wide ? 28.0f : 18.0f);
    g.setFont (font);
    drawText (g, "STELVANE", titleX, wide ? 50 : 30, titleWidth, 200, titleJustification, 1);

    // This is computed before the branch because both the analyzer time marks and the window
    // length line use it.
    const auto lengthMs = windowLengthMs (sampleRate, samplesPerPoint, D);

    xZoomFactorSlider.setVisible (! generator);
    yZoomFactorSlider.setVisible (! generator);
    yOffsetSlider.setVisible (! generator);
    outputGainHighSlider.setVisible (generator);
    outputGainLowSlider.setVisible (generator);
    durationHighSlider.setVisible (generator);
    durationLowSlider.setVisible (generator);
    frequencySlider.setVisible (generator);
    waveformSlider.setVisible (generator);

    font.setHeight (18.0f);
    g.setFont (font);

    if (generator)
        paintGeneratorReadouts (g, width, height);
    else
        paintAnalyzerTexts (g, height, lengthMs);

    // Right-hand column.
    const float columnShift = generator ? -60.0f : 0.0f;
    // With infoTop at 90, columnBase is 102. The rate line therefore sits at y 82 in analyzer mode
    // and y 22 in generator mode, and the GENERATOR label at y 132 and y 52, where resized puts
    // the switch beside it.
    const float switchShift = generator ? -80.0f : 0.0f;
    const auto columnBase = static_cast<float> (infoTop + 12);
    drawText (g, "SAMPLE RATE: " + sampleRateText (processorRef.currentSampleRate.load()),
              D - 150, static_cast<int> (columnShift + columnBase - 20.0f), 120, 40, juce::Justification::topLeft, 1);
    drawText (g, "GENERATOR: ", D - 150, static_cast<int> (switchShift + columnBase + 30.0f), 120, 40,
              juce::Justification::topLeft, 1);

    if (generator)
        return;

    drawText (g, "WINDOW LENGTH: " + timeMarkText (lengthMs, 1.0), D - 150, static_cast<int> (columnBase + 5.0f),
              120, 200, juce::Justification::topLeft, 1);

    g.setColour (juce::Colours::white.withAlpha (0.6f));
    // Marks are drawn at a quarter, a half and three quarters of the window, shifted by the
    // curves' 12 px start, running from y 300 to 30 px above the bottom.
    for (const double fraction : { 0.25, 0.5, 0.75 })
    {
        const auto x = static_cast<float> (D * fraction + CurveGeometry::left);
        g.drawLine (x, 300.0f, x, static_cast<float> (height - 30), 1.0f);
    }

    paintCurves (g, height);
}

void Editor::paintGeneratorReadouts (juce::Graphics& g, int width, int height)
{
    // The 80 px read-out boxes at cx - 160, cx - 40 and cx + 80 centre on the 120 px knob columns
    // that resized places at W / 2 - 180, - 60 and + 60.
    const int cx = static_cast<int> (width * 0.5);
    const int upper = static_cast<int> (height * 0.5 - 82.0);
    const int lower = static_cast<int> (height * 0.5 + 40.0);

    const auto sliderText = [] (const juce::Slider& slider, int decimals)
    {
        return floatToStringWithXDecimalPlaces (static_cast<float> (slider.getValue()), decimals);
    };

    // The same chain the engine uses, so the read-out shows the frequency that is played.
    const auto f0 = static_cast<float> (frequencySlider.getValue());
    // The slider value goes through the mapping twice, and the read-out shows the result with no
    // decimals.
    const auto f1 = static_cast<float> (linearToExponential (f0, 20.0, 20000.0));
    const auto f2 = static_cast<float> (linearToExponential (f1, 20.0, 20000.0));

    const auto readout = [&] (const std::string& label, const std::string& value, int x, int y)
    {
        drawText (g, label + "\n\n" + value, x, y, 80, 20, juce::Justification::centredTop, 3);
    };

    readout ("Gain High", sliderText (outputGainHighSlider, 1), cx - 160, upper);
    readout ("Gain Low", sliderText (outputGainLowSlider, 1), cx - 40, upper);
    readout ("Frequency", floatToStringWithXDecimalPlaces (f2, 0), cx + 80, upper);
    readout ("Time High", sliderText (durationHighSlider, 0), cx - 160, lower);
    readout ("Time Low", sliderText (durationLowSlider, 0), cx - 40, lower);
    readout ("Waveform", waveformName (waveformSlider.getValue()), cx + 80, lower);
}

void Editor::paintAnalyzerTexts (juce::Graphics& g, int height, const std::optional<int>& lengthMs)
{
    const int D = displayWidth;
    drawText (g, "xZoom", D - 244, 28, 80, 30, juce::Justification::centredTop, 1);
    drawText (g, "yZoom", D - 162, 28, 80, 30, juce::Justification::centredTop, 1);
    drawText (g, "yOffset", D - 80, 28, 80, 30, juce::Justification::centredTop, 1);

    const int half = static_cast<int> (D * 0.5);
    // Each mark is centred in its box: the quarter mark in the left half, the half mark across the
    // whole width, and the three-quarter mark in the right half. This places them at D / 4, D / 2
    // and 3D / 4.
    drawText (g, timeMarkText (lengthMs, 0.25), 0, height - 200, half, 200, juce::Justification::centredBottom, 1);
    drawText (g, timeMarkText (lengthMs, 0.5), 0, height - 200, D, 200, juce::Justification::centredBottom, 1);
    drawText (g, timeMarkText (lengthMs, 0.75), half, height - 200, half, 200, juce::Justification::centredBottom, 1);
}

void Editor::paintCurves (juce::Graphics& g, int height)
{
    const auto offset = CurveGeometry::offsetOf (yOffsetSlider.getValue());
    const auto zoom = static_cast<float> (yZoomFactorSlider.getValue());
    const auto h = static_cast<float> (height);
    const auto inner = CurveGeometry::innerMargin;

    const auto pointY = [&] (const std::atomic<float>& point, float lowest, float highest)
    {
        return CurveGeometry::rowOf (point.load (std::memory_order_relaxed), offset, zoom, h, lowest, highest);
    };

    juce::Path left;
    juce::Path right;
    // Only the two starting points may reach the window's top and bottom edges.
    left.startNewSubPath (CurveGeometry::left, pointY (processorRef.leftCapture[0], 0.0f, h));
    right.startNewSubPath (CurveGeometry::left, pointY (processorRef.rightCapture[0], 0.0f, h));

    // The loop stops at the display width or the capture size, whichever comes first. For D = 1600
    // it draws k up to 1587, putting the last point at x 1599.
    for (int k = 1; static_cast<float> (displayWidth) - CurveGeometry::left > static_cast<float> (k) && k < Stelvane::captureSize; ++k)
    {
        const float x = CurveGeometry::left + static_cast<float> (k);
        left.lineTo (x, pointY (processorRef.leftCapture[static_cast<std::size_t> (k)], inner, h - inner));
        right.lineTo (x, pointY (processorRef.rightCapture[static_cast<std::size_t> (k)], inner, h - inner));
    }

    g.setColour (juce::Colour (CurveGeometry::leftCurve));
    g.strokePath (left, juce::PathStrokeType (CurveGeometry::strokeWidth), juce::AffineTransform());
    // The right channel is stroked second, so lime covers cyan wherever the curves overlap, and
    // the curve reader counts those pixels as right.
    g.setColour (juce::Colour (CurveGeometry::rightCurve));
    g.strokePath (right, juce::PathStrokeType (CurveGeometry::strokeWidth), juce::AffineTransform());
}
