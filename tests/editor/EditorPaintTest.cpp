/*
 * Pixel tests that open the editor at a fixed size, paint it into an image and sample single
 * pixels or areas to check the grey background, the generator panel, the level meter, the grid,
 * the two gain curves, the titles and which controls show. Each test first sets state on the
 * fixture's processor (peakLevel, the capture arrays, currentSampleRate) or the genMode control,
 * then paints. settle is used where the layout must first be placed by a timer tick. render alone
 * is used where the side effect of exactly one paint matters, as with the meter's decay.
 */
#include "EditorTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

using EditorPaint = EditorFixture;

namespace
{
const auto grey = juce::Colours::grey;
// The panel colour is white at alpha 0.3 composited over grey, compared with the default tolerance
// of 6 per channel.
const auto panel = whiteOverGrey (0.3f);
} // namespace

TEST_F (EditorPaint, TheWindowIsGreyAndTheGeneratorPanelShowsOnlyInGeneratorMode)
{
    openAt (1600, 800);
    auto image = settle();
    EXPECT_TRUE (pixelIs (image, 300, 250, grey));
    // Before generator mode the spot the panel will later cover is plain grey within a tolerance
    // of 2.
    EXPECT_TRUE (pixelIs (image, 605, 285, grey, 2));

    setGeneratorMode (true);
    image = settle();
    EXPECT_TRUE (pixelIs (image, 300, 250, grey));
    EXPECT_TRUE (pixelIs (image, 605, 285, panel));
    EXPECT_TRUE (pixelIs (image, 995, 515, panel));
    // Panel pixels at x 605 and 995 with grey at 595 fit a 400-wide panel centred in the 1600
    // window: (1600 - 400) / 2 = 600, so it spans 600 to 1000.
    EXPECT_TRUE (pixelIs (image, 595, 285, grey, 2)) << "the panel is 400 wide";
}

TEST_F (EditorPaint, TheGeneratorPanelCentresOnTheRealWidthOfANarrowWindow)
{
    openAt (300, 800);
    setGeneratorMode (true);
    const auto image = settle();

    // The editor keeps a display width of 450 while the window is 300. Centred on 300, the panel
    // starts at (300 - 400) / 2 = -50, so x 5 falls inside it.
    EXPECT_EQ (EditorTestAccess::displayWidth (*editor), 450);
    EXPECT_TRUE (pixelIs (image, 5, 290, panel));
    EXPECT_TRUE (pixelIs (image, 5, 270, grey, 2));
}

TEST_F (EditorPaint, TheMeterShowsThePeakAndDecaysItOncePerPaint)
{
    openAt (1600, 800);
    processor.peakLevel = 0.5f;
    const auto image = render();

    // A level of 0.5 fills the meter from the bottom to half the height: green at y 420 and grey
    // at 380 put the top near y 400 of 800.
    EXPECT_TRUE (pixelIs (image, 1597, 700, juce::Colours::limegreen));
    EXPECT_TRUE (pixelIs (image, 1595, 420, juce::Colours::limegreen));
    EXPECT_TRUE (pixelIs (image, 1597, 380, grey, 2));
    EXPECT_TRUE (pixelIs (image, 1590, 700, grey, 2)) << "the meter is 6 pixels wide";
    // One paint multiplies the stored peak by 0.97, so the meter decays as a side effect of
    // painting.
    EXPECT_FLOAT_EQ (processor.peakLevel.load(), static_cast<float> (0.5 * 0.97));

    render();
    // The inner cast to float reproduces the rounding of the stored value after the first decay,
    // so the exact float comparison holds.
    EXPECT_FLOAT_EQ (processor.peakLevel.load(), static_cast<float> (static_cast<float> (0.5 * 0.97) * 0.97));

    processor.peakLevel = 1.0f;
    // A full-scale level of 1.0 reaches y 2, at the very top of the window.
    EXPECT_TRUE (pixelIs (render(), 1597, 2, juce::Colours::limegreen));
    EXPECT_FLOAT_EQ (processor.peakLevel.load(), 0.97f);
}

TEST_F (EditorPaint, AMeterLevelThatIsNotFiniteIsDroppedAfterOnePaint)
{
    openAt (1600, 800);
    // Multiplying by 0.97 leaves NaN and infinity as they are, so a single paint must replace them
    // for the stored level to come back finite.
    for (const float level : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() })
    {
        processor.peakLevel = level;
        render();
        EXPECT_TRUE (std::isfinite (processor.peakLevel.load())) << level;
    }
}

TEST_F (EditorPaint, TheGridStandsAtAQuarterHalfAndThreeQuartersPlus12)
{
    openAt (1600, 800);
    const auto image = settle();

    // 412, 812 and 1212 are a quarter, a half and three quarters of 1600, each plus 12. The lines
    // must be visibly brighter than grey, start at y 300, and leave grey 8 pixels to their right.
    for (const int x : { 412, 812, 1212 })
    {
        SCOPED_TRACE (x);
        EXPECT_GT (image.getPixelAt (x, 600).getBrightness(), grey.getBrightness() + 0.05f);
        EXPECT_GT (image.getPixelAt (x, 302).getBrightness(), grey.getBrightness() + 0.05f);
        EXPECT_TRUE (pixelIs (image, x, 296, grey, 2)) << "the grid starts at y 300";
        EXPECT_TRUE (pixelIs (image, x + 8, 600, grey, 2));
    }
}

TEST_F (EditorPaint, CurvesFollowTheCapturedValuesOnePointPerPixel)
{
    openAt (1600, 800);
    fillCapture (1.0f, 0.5f);
    const auto image = settle();

    // With the default offset 10 and zoom 0.8: ratio 1 at a fifth of the height, 0.5 at 480.
    for (const int x : { 20, 800, 1500, 1598 })
    {
        SCOPED_TRACE (x);
        // fillCapture puts 1.0 in the left channel, drawn cyan, and 0.5 in the right, drawn lime.
        // The grey at y 165 shows each line is only a few pixels thick.
        EXPECT_TRUE (pixelIs (image, x, 160, juce::Colours::cyan));
        EXPECT_TRUE (pixelIs (image, x, 480, juce::Colours::lime));
        EXPECT_TRUE (pixelIs (image, x, 165, grey, 2));
    }
    EXPECT_TRUE (pixelIs (image, 8, 160, grey, 2)) << "the curves start at x 12";
}

TEST_F (EditorPaint, TheFirstPointMayReachTheEdgeAndTheRestStay3PixelsInside)
{
    openAt (1600, 800);
    fillCapture (0.0f, 0.0f);
    const auto image = settle();

    // A ratio of 0 would land at the bottom edge. Points after the first are held 3 pixels inside,
    // at 800 - 3 = 797.
    EXPECT_TRUE (pixelIs (image, 600, 797, juce::Colours::lime));
    EXPECT_TRUE (pixelIs (image, 600, 799, grey, 2)) << "points after the first stop at H - 3";
}

TEST_F (EditorPaint, ACapturedPointThatIsNotANumberIsDrawnAsRatioZero)
{
    openAt (1600, 800);
    fillCapture (1.0f, 0.5f);
    // Left points 500 to 599 become NaN, and the right channel gets both infinities. Only the left
    // curve is checked afterwards, so the right channel's infinities only have to paint without
    // failing.
    for (std::size_t k = 500; k < 600; ++k)
        processor.leftCapture[k] = std::numeric_limits<float>::quiet_NaN();
    processor.leftCapture[0] = std::numeric_limits<float>::quiet_NaN();
    processor.rightCapture[700] = std::numeric_limits<float>::infinity();
    processor.rightCapture[701] = -std::numeric_limits<float>::infinity();

    const auto image = settle();
    // Point 550 is drawn at x 550 + 12 because the curves start at x 12 and take one pixel per
    // point. As a NaN it sits at the ratio-zero floor of y 797.
    EXPECT_TRUE (pixelIs (image, 550 + 12, 797, juce::Colours::cyan));
    EXPECT_TRUE (pixelIs (image, 550 + 12, 160, grey, 2));
    // x 400 holds point 388, outside the NaN run, so it is still at ratio 1.
    EXPECT_TRUE (pixelIs (image, 400, 160, juce::Colours::cyan));
}

TEST_F (EditorPaint, AWideWindowDrawsAtMost3000PointsWhileTheGridFollowsTheWidth)
{
    openAt (4000, 800);
    fillCapture (1.0f, 0.5f);
    const auto image = settle();

    // 3000 points starting at x 12 end at x 3011. The grid still follows the 4000 width: 1000,
    // 2000 and 3000, each plus 12.
    EXPECT_TRUE (pixelIs (image, 3005, 160, juce::Colours::cyan));
    EXPECT_TRUE (pixelIs (image, 3020, 160, grey, 2)) << "the curves end at x 3011";
    for (const int x : { 1012, 2012, 3012 })
        EXPECT_GT (image.getPixelAt (x, 600).getBrightness(), grey.getBrightness() + 0.05f) << x;
}

TEST_F (EditorPaint, ANarrowWindowDrawsAsIfItWere450Wide)
{
    openAt (300, 800);
    fillCapture (1.0f, 0.5f);
    const auto image = settle();

    EXPECT_EQ (EditorTestAccess::displayWidth (*editor), 450);
    // x 295 is near the right edge of the 300 window and still shows the cyan curve.
    EXPECT_TRUE (pixelIs (image, 295, 160, juce::Colours::cyan));
    EXPECT_TRUE (pixelIs (image, 150, 250, grey));
}

TEST_F (EditorPaint, GeneratorModeDrawsNoGridAndNoCurves)
{
    openAt (1600, 800);
    fillCapture (1.0f, 0.5f);
    setGeneratorMode (true);
    const auto image = settle();

    // x 412, y 650 is where a grid line stands in analyzer mode, and y 160 and 480 are where the
    // two curves would be.
    EXPECT_TRUE (pixelIs (image, 412, 650, grey, 2));
    EXPECT_TRUE (pixelIs (image, 300, 160, grey, 2));
    EXPECT_TRUE (pixelIs (image, 300, 480, grey, 2));
}

// At 600 the small titles sit top-left from x 12; from 601 on the large ones centre at x 150 and beyond.
TEST_F (EditorPaint, TheTitlesSwitchBetween600And601)
{
    openAt (600, 800);
    auto image = settle();
    EXPECT_TRUE (anyWhitish (image, { 12, 0, 60, 40 }));
    EXPECT_FALSE (anyWhitish (image, { 150, 0, 200, 120 }));

    editor->setSize (601, 800);
    image = settle();
    // At 601 no whitish pixel appears anywhere left of x 148 in the top 120 rows.
    EXPECT_FALSE (anyWhitish (image, { 0, 0, 148, 120 }));
    EXPECT_TRUE (anyWhitish (image, { 150, 0, 200, 60 }));
    EXPECT_TRUE (anyWhitish (image, { 150, 60, 200, 40 })) << "the product name at y 50";
}

TEST_F (EditorPaint, ShowsOnlyTheControlsOfTheCurrentMode)
{
    openAt (1600, 800);
    const auto analyzerControls = { xZoomFactor, yZoomFactor, yOffset };
    const auto generatorControls = { outputGainHigh, outputGainLow, durationHigh, durationLow, frequency, waveform };

    // The false, true, false sequence also checks that returning to the analyzer shows its
    // controls again. Each step ticks the editor before painting.
    for (const bool generator : { false, true, false })
    {
        SCOPED_TRACE (generator ? "generator" : "analyzer");
        setGeneratorMode (generator);
        EditorTestAccess::tick (*editor);
        render();

        for (const auto parameter : analyzerControls)
            EXPECT_EQ (slider (parameter).isVisible(), ! generator);
        for (const auto parameter : generatorControls)
            EXPECT_EQ (slider (parameter).isVisible(), generator);
        // The genMode control stays visible in both modes.
        EXPECT_TRUE (slider (genMode).isVisible());
    }
}

TEST_F (EditorPaint, ASampleRateThatIsNotUsableStillPaints)
{
    openAt (1600, 800);
    fillCapture (1.0f, 0.5f);
    // Zero, negative, NaN, infinite, tiny and huge rates must each still let the curves paint at
    // their usual place.
    for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), 1e-300, 1e300 })
    {
        SCOPED_TRACE (rate);
        processor.currentSampleRate = rate;
        const auto image = render();
        EXPECT_TRUE (pixelIs (image, 800, 160, juce::Colours::cyan));
    }
}
