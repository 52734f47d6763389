#include "PictureCheck.h"

#include "CurveReader.h"

#include <cmath>
#include <cstdlib>

namespace measure
{
namespace
{
constexpr float curveLeft = 12.0f;
constexpr int minimumDisplayWidth = 450;
const juce::Colour background (0xff808080);

// The analyzer's controls lie over its curves: the three knobs at the top right and the
// mode switch below them. What they hide is left out of the comparison.
juce::Image withoutControls (const juce::Image& picture)
{
    auto copy = picture.createCopy();
    const int d = juce::jmax (picture.getWidth(), minimumDisplayWidth);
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

    const auto offset = (float) (11.0 - yOffset);
    const auto zoom = (float) yZoomFactor;
    const auto h = (float) height;
    const auto displayWidth = (float) juce::jmax (width, minimumDisplayWidth);

    // As the window does: a point that is not a number lies on the ratio 0, and every point
    // after the first stays 3 px inside the window.
    const auto pointY = [&] (float point, float lowest, float highest)
    {
        float y = (offset - zoom * point) * h;

        if (std::isnan (y))
            y = offset * h;

        if (std::isnan (y))
            y = highest;

        return juce::jlimit (lowest, highest, y);
    };

    const auto path = [&] (const std::array<float, 3000>& points)
    {
        juce::Path p;
        p.startNewSubPath (curveLeft, pointY (points[0], 0.0f, h));

        for (int k = 1; k < (int) points.size() && displayWidth - curveLeft > (float) k; ++k)
            p.lineTo (curveLeft + (float) k, pointY (points[(std::size_t) k], 3.0f, h - 3.0f));

        return p;
    };

    g.setColour (juce::Colours::cyan);
    g.strokePath (path (left), juce::PathStrokeType (3.0f));
    g.setColour (juce::Colours::lime);
    g.strokePath (path (right), juce::PathStrokeType (3.0f));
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
        const std::pair<std::optional<CurveRows>, std::optional<CurveRows>> pairs[] {
            { a.left ? a.left : a.right, b.left ? b.left : b.right },
            { a.right, b.right },
        };

        bool off = false;
        bool oneSided = false;

        for (const auto& [rowsSeen, rowsExpected] : pairs)
        {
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
