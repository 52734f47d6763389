/*
 * Draws the curves the analyzer should show from a computed capture and compares them, column by
 * column, with the curves read from a picture of its window. Both images pass through
 * withoutControls and readCurves in the same way, so whatever the controls hide counts on neither
 * side. compareCurves then counts the columns where a curve shows in only one image, or where its
 * top or bottom row lies more than PictureCheck::allowance pixels away.
 */
#include "PictureCheck.h"

#include "CurveReader.h"

#include "editor/CurveGeometry.h"

#include <cstdlib>

namespace measure
{
namespace
{
const juce::Colour background (CurveGeometry::background);

// The analyzer's controls lie over its curves: the three knobs at the top right and the
// mode switch below them. What they hide is left out of the comparison.
juce::Image withoutControls (const juce::Image& picture)
{
    auto copy = picture.createCopy();
    // The rectangles are placed from d, the display's right edge, which is never less than the
    // minimum display width. On a narrower picture they reach past the image, where drawing is
    // clipped.
    const int d = juce::jmax (picture.getWidth(), CurveGeometry::minimumDisplayWidth);
    juce::Graphics g (copy);
    g.setColour (background);
    g.fillRect (d - 244, 0, 244, 80);
    g.fillRect (d - 90, 130, 60, 22);
    return copy;
}

int distance (const CurveRows& a, const CurveRows& b)
{
    return juce::jmax (std::abs (a.top - b.top), std::abs (a.bottom - b.bottom));
}
} // namespace

juce::Image drawCurves (const std::array<float, 3000>& left, const std::array<float, 3000>& right, int width,
                        int height, double yOffset, double yZoomFactor)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Graphics g (image);
    g.fillAll (background);

    const auto offset = CurveGeometry::offsetOf (yOffset);
    const auto zoom = (float) yZoomFactor;
    const auto h = (float) height;
    const auto inner = CurveGeometry::innerMargin;
    const auto displayWidth = (float) juce::jmax (width, CurveGeometry::minimumDisplayWidth);

    // The first point is mapped with 0 and h as its bounds, the later ones with the band inside
    // the inner margin. Drawing stops at the array's end or where x would reach the display's
    // right edge.
    const auto path = [&] (const std::array<float, 3000>& points)
    {
        juce::Path p;
        p.startNewSubPath (CurveGeometry::left, CurveGeometry::rowOf (points[0], offset, zoom, h, 0.0f, h));

        for (int k = 1; k < (int) points.size() && displayWidth - CurveGeometry::left > (float) k; ++k)
            p.lineTo (CurveGeometry::left + (float) k,
                      CurveGeometry::rowOf (points[(std::size_t) k], offset, zoom, h, inner, h - inner));

        return p;
    };

    // Left is stroked first, so the right curve covers it where they meet. That is why
    // compareCurves lets a missing left curve fall back to the right one.
    g.setColour (juce::Colour (CurveGeometry::leftCurve));
    g.strokePath (path (left), juce::PathStrokeType (CurveGeometry::strokeWidth));
    g.setColour (juce::Colour (CurveGeometry::rightCurve));
    g.strokePath (path (right), juce::PathStrokeType (CurveGeometry::strokeWidth));
    return image;
}

PictureCheck compareCurves (const juce::Image& picture, const juce::Image& computed)
{
    jassert (picture.getBounds() == computed.getBounds());

    const auto seen = readCurves (withoutControls (picture));
    const auto expected = readCurves (withoutControls (computed));
    PictureCheck check;

    for (std::size_t i = 0; i < seen.size() && i < expected.size(); ++i)
    {
        // Where a picture shows no left (cyan) curve, it lies under the right (lime) one.
        const auto& a = seen[i];
        const auto& b = expected[i];
        // Example: if a column of the picture shows only lime while the computed image shows cyan
        // and lime, the first pair compares the lime rows with the cyan rows, and the second
        // compares lime with lime.
        const std::pair<std::optional<CurveRows>, std::optional<CurveRows>> pairs[] {
            { a.left ? a.left : a.right, b.left ? b.left : b.right },
            { a.right, b.right },
        };

        bool off = false;
        bool oneSided = false;

        for (const auto& [rowsSeen, rowsExpected] : pairs)
        {
            // Only one side shows the curve: the column counts as off and one-sided, and no
            // distance enters largestDistance.
            if (rowsSeen.has_value() != rowsExpected.has_value())
            {
                off = oneSided = true;
            }
            else if (rowsSeen.has_value())
            {
                const int d = distance (*rowsSeen, *rowsExpected);
                check.largestDistance = juce::jmax (check.largestDistance, d);
                off = off || d > PictureCheck::allowance;
            }
        }

        ++check.columns;
        check.off += off ? 1 : 0;
        check.oneSided += oneSided ? 1 : 0;

        if (off && check.firstOff < 0)
            check.firstOff = a.x;
    }

    return check;
}
} // namespace measure
