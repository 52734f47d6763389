#pragma once

#include <cmath>
#include <cstdint>

// Where the analyzer window draws its gain curves. The window draws by these; the measurement
// host reads its picture back and redraws its own computation by them, so this header stands
// alone and needs no plug-in code.
namespace CurveGeometry
{
// Point k of a capture lies at x = left + k; the curves' pixels start in column firstColumn.
constexpr int firstColumn = 12;
constexpr float left = static_cast<float> (firstColumn);

// Narrower windows still lay their curves and marks out over this width.
constexpr int minimumDisplayWidth = 450;

constexpr float strokeWidth = 3.0f;

// ARGB: the background grey, the left channel's cyan and, drawn over it, the right one's lime.
constexpr std::uint32_t background = 0xff808080;
constexpr std::uint32_t leftCurve = 0xff00ffff;
constexpr std::uint32_t rightCurve = 0xff00ff00;

// A ratio v lies at y = (11 - yOffset - yZoomFactor v) H; this is the 11 - yOffset.
inline float offsetOf (double yOffset)
{
    return static_cast<float> (11.0 - yOffset);
}

// The row of a point, kept within [lowest, highest]. A point that is not a number lies on the
// ratio 0, so no NaN reaches a path.
inline float rowOf (float ratio, float offset, float zoom, float height, float lowest, float highest)
{
    float y = (offset - zoom * ratio) * height;

    if (std::isnan (y))
        y = offset * height;

    if (std::isnan (y))
        y = highest;

    if (y < lowest)
        y = lowest;

    if (y > highest)
        y = highest;

    return y;
}

// Points after the first stay this far inside the top and bottom edges.
constexpr float innerMargin = 3.0f;

// The ratio drawn at row y (a row's centre or any fraction of it).
inline double ratioAtRow (double y, int height, double yOffset, double yZoomFactor)
{
    return ((11.0 - yOffset) - y / height) / yZoomFactor;
}
} // namespace CurveGeometry
