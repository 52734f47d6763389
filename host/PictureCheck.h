#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Checks a picture of the analyzer's window against the capture the host computed from the
// audio: the computed capture is drawn as the window draws its curves, and the rows that each
// curve covers in a column are compared with those in the picture.
namespace measure
{
// The window's curves drawn from two captures on a plain grey background: point k at
// x = 12 + k, ratio v at y = (11 - yOffset - yZoomFactor v) H, a 3 px stroke, the left
// channel in cyan under the right one in lime.
juce::Image drawCurves (const std::array<float, 3000>& left, const std::array<float, 3000>& right, int width,
                        int height, double yOffset, double yZoomFactor);

struct PictureCheck
{
    static constexpr int allowance = 3; // px: the stroke's width

    int columns = 0;         // columns compared
    int off = 0;             // columns where a curve lies farther than the allowance
    int oneSided = 0;        // of those, columns where only one of the two pictures shows a curve
    int largestDistance = 0; // px, over the columns where both show it
    int firstOff = -1;       // x of the first column off
};

// Compares the curves of the two pictures, column by column and channel by channel: the
// distance is how far the top or bottom row of a curve lies from that of the other. A left
// curve that does not show lies under the right one. Both pictures must have the same size.
PictureCheck compareCurves (const juce::Image& picture, const juce::Image& computed);
} // namespace measure
