/*
 * Checks where the editor places its sliders and credits panel, and the width it publishes to the
 * processor as captureLength. Horizontal positions come from the width seen at the last paint,
 * while vertical positions, the panel and captureLength follow the current size at once. Slider
 * visibility is switched by both the timer tick and the paint. The tests drive the editor through
 * the fixture's open, settle, render, press and close helpers.
 */
#include "EditorTestSupport.h"

#include <string>
#include <vector>

using EditorLayout = EditorFixture;

using Bounds = juce::Rectangle<int>;

TEST_F (EditorLayout, TheDefaultWindowAfterAPaintAndATick)
{
    open();
    settle();

    // Default 1600 x 800: the credits panel sits 120 in from each side, so it is 1600 - 240 = 1360
    // wide and 800 - 240 = 560 high.
    EXPECT_EQ (EditorTestAccess::aboutBox (*editor).getBounds(), Bounds (120, 120, 1360, 560));
    // The three analyzer knobs are 80 square and 82 apart, so the last one ends at 1520 + 80 =
    // 1600, the right edge.
    EXPECT_EQ (slider (xZoomFactor).getBounds(), Bounds (1356, 0, 80, 80));
    EXPECT_EQ (slider (yZoomFactor).getBounds(), Bounds (1438, 0, 80, 80));
    EXPECT_EQ (slider (yOffset).getBounds(), Bounds (1520, 0, 80, 80));
    EXPECT_EQ (slider (genMode).getBounds(), Bounds (1510, 130, 60, 22));
    // The generator knobs form a grid of 120-pixel squares, three across and two down, centred:
    // the first column is at 1600 / 2 - 180 = 620, and the rows are at (800 - 240) / 2 = 280 and
    // 800 / 2 = 400.
    EXPECT_EQ (slider (outputGainHigh).getBounds(), Bounds (620, 280, 120, 120));
    EXPECT_EQ (slider (outputGainLow).getBounds(), Bounds (740, 280, 120, 120));
    EXPECT_EQ (slider (frequency).getBounds(), Bounds (860, 280, 120, 120));
    EXPECT_EQ (slider (durationHigh).getBounds(), Bounds (620, 400, 120, 120));
    EXPECT_EQ (slider (durationLow).getBounds(), Bounds (740, 400, 120, 120));
    EXPECT_EQ (slider (waveform).getBounds(), Bounds (860, 400, 120, 120));
    EXPECT_EQ (processor.captureLength.load(), 1600);

    // The mode switch moves up beside the "GENERATOR: " read-out in generator mode.
    setGeneratorMode (true);
    settle();
    EXPECT_EQ (slider (genMode).getBounds(), Bounds (1510, 50, 60, 22));
}

TEST_F (EditorLayout, BeforeTheFirstPaintTheControlsArePlacedFromWidthZero)
{
    open();
    // Before any paint the horizontal width used is 0. xZoomFactor lands at 0 - 244 and frequency
    // at 0 / 2 + 60, while the row at 280 already comes from the height of 800.
    EXPECT_EQ (slider (xZoomFactor).getX(), -244);
    EXPECT_EQ (slider (yZoomFactor).getX(), -162);
    EXPECT_EQ (slider (yOffset).getX(), -80);
    EXPECT_EQ (slider (genMode).getX(), -90);
    EXPECT_EQ (slider (outputGainHigh).getX(), -180);
    EXPECT_EQ (slider (outputGainLow).getX(), -60);
    EXPECT_EQ (slider (frequency).getX(), 60);
    EXPECT_EQ (slider (outputGainHigh).getY(), 280) << "vertical positions already follow the height";
}

TEST_F (EditorLayout, ANarrowWindowPlacesFromTheDisplayWidthButPublishesItsRealWidth)
{
    // Controls are placed as if the width were 450 (206 = 450 - 244, 45 = 450 / 2 - 180). The
    // credits panel (300 - 240 = 60 wide) and captureLength use the real 300.
    openAt (300, 800);
    settle();

    EXPECT_EQ (slider (xZoomFactor).getX(), 206);
    EXPECT_EQ (slider (yZoomFactor).getX(), 288);
    EXPECT_EQ (slider (yOffset).getX(), 370);
    EXPECT_EQ (slider (genMode).getX(), 360);
    EXPECT_EQ (slider (outputGainHigh).getX(), 45);
    EXPECT_EQ (slider (outputGainLow).getX(), 165);
    EXPECT_EQ (slider (frequency).getX(), 285);
    EXPECT_EQ (EditorTestAccess::aboutBox (*editor).getBounds(), Bounds (120, 120, 60, 560));
    EXPECT_EQ (processor.captureLength.load(), 300);
}

TEST_F (EditorLayout, OddSizesTruncateTowardZero)
{
    // Integer halving truncates toward zero: the x is 1001 / 2 - 180 = 320, and the top row is
    // (201 - 240) / 2 = -19.5, which becomes -19. The second row is at 201 / 2 = 100. The panel
    // height 201 - 240 is negative and ends up 0.
    openAt (1001, 201);
    settle();

    EXPECT_EQ (slider (outputGainHigh).getBounds(), Bounds (320, -19, 120, 120));
    EXPECT_EQ (slider (outputGainLow).getX(), 440);
    EXPECT_EQ (slider (frequency).getX(), 560);
    EXPECT_EQ (slider (durationHigh).getY(), 100);
    EXPECT_EQ (EditorTestAccess::aboutBox (*editor).getBounds(), Bounds (120, 120, 761, 0));
}

TEST_F (EditorLayout, AfterAResizeHorizontalPlacesWaitForThePaint)
{
    open();
    settle();
    // Without a paint, x positions still come from 1600. The y positions follow the new height,
    // (600 - 240) / 2 = 180, and the panel (760 x 360) and captureLength update at once.
    editor->setSize (1000, 600);

    EXPECT_EQ (slider (xZoomFactor).getX(), 1356) << "still placed from the painted width";
    EXPECT_EQ (slider (outputGainHigh).getY(), 180);
    EXPECT_EQ (EditorTestAccess::aboutBox (*editor).getBounds(), Bounds (120, 120, 760, 360));
    EXPECT_EQ (processor.captureLength.load(), 1000);

    settle();
    // After the paint the new width applies: 1000 - 244 = 756.
    EXPECT_EQ (slider (xZoomFactor).getX(), 756);
}

TEST_F (EditorLayout, ATickShowsEveryControlAndTheNextPaintHidesTheOtherMode)
{
    open();
    // With genMode at its default of 0, a paint before any tick leaves the generator knob
    // outputGainHigh hidden.
    render();
    EXPECT_FALSE (slider (outputGainHigh).isVisible());

    EditorTestAccess::tick (*editor);
    for (auto* control : EditorTestAccess::sliders (*editor))
        EXPECT_TRUE (control->isVisible());
    EXPECT_FALSE (EditorTestAccess::aboutBox (*editor).isVisible()) << "the tick leaves the credits alone";

    render();
    EXPECT_FALSE (slider (outputGainHigh).isVisible());
    EXPECT_TRUE (slider (xZoomFactor).isVisible());
}

TEST_F (EditorLayout, APressInTheTitleStripOpensTheCredits)
{
    struct PressCase
    {
        int width;
        float x, y;
        juce::ModifierKeys buttons;
        bool opens;
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // At width 1600 the title strip is x below 900 and y below 80, both bounds exclusive: 899.5,
    // 79.5 opens, while x 900 or y 80 does not. At width 300 it ends at x 250. The right button
    // opens it as well.
    const std::vector<PressCase> cases {
        { 1600, 899.5f, 79.5f, left, true },
        { 1600, 900.0f, 10.0f, left, false },
        { 1600, 10.0f, 80.0f, left, false },
        { 1600, 10.0f, 10.0f, juce::ModifierKeys::rightButtonModifier, true },
        { 300, 249.9f, 10.0f, left, true },
        { 300, 250.0f, 10.0f, left, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " wide, press at " + std::to_string (c.x) + ", " + std::to_string (c.y));
        openAt (c.width, 800);
        settle();
        press (c.x, c.y, c.buttons);

        EXPECT_EQ (EditorTestAccess::aboutBoxVisible (*editor), c.opens);
        EXPECT_EQ (EditorTestAccess::aboutBox (*editor).isVisible(), c.opens);
        // Closes between cases so that each case opens a fresh editor at its own width.
        close();
    }
}

TEST_F (EditorLayout, TheNextPressOnTheWindowClosesTheCreditsForGood)
{
    openAt (1600, 800);
    press (10.0f, 10.0f);
    ASSERT_TRUE (EditorTestAccess::aboutBox (*editor).isVisible());

    // Painting, ticking and resizing leave it open.
    settle();
    editor->setSize (1500, 700);
    settle();
    EXPECT_TRUE (EditorTestAccess::aboutBox (*editor).isVisible());
    // The panel follows the new size: 1500 - 240 = 1260 wide and 700 - 240 = 460 high.
    EXPECT_EQ (EditorTestAccess::aboutBox (*editor).getBounds(), Bounds (120, 120, 1260, 460));

    press (10.0f, 10.0f);
    EXPECT_FALSE (EditorTestAccess::aboutBoxVisible (*editor));
    EXPECT_FALSE (EditorTestAccess::aboutBox (*editor).isVisible());

    // Once closed, a later paint and tick leave the panel hidden.
    settle();
    EXPECT_FALSE (EditorTestAccess::aboutBox (*editor).isVisible());
}
