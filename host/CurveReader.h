#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <vector>

// Finds the analyzer's two gain curves in a picture of its window: the left channel is drawn
// in cyan, the right one in lime on top of it, over a grey background.
namespace measure
{
struct CurveRows
{
    double centre = 0.0; // weighted centre of the curve's pixels in the column (pixel centres at row + 0.5)
    int top = 0;
    int bottom = 0;
};

struct CurveColumn
{
    int x = 0;
    std::optional<CurveRows> left;
    std::optional<CurveRows> right;
};

// The columns where the curves run: from x 12 up to the level meter at the right edge.
// Point k of a capture lies on the pixel boundary x = 12 + k, so column x shows the stretch
// between points x - 12 and x - 11.
std::vector<CurveColumn> readCurves (const juce::Image& window);

// True once the editor has painted the window: its grey background shows at the left edge,
// where nothing else is drawn, instead of the black that the host's own window starts with.
bool showsEditorBackground (const juce::Image& window);

std::string curvesAsCsv (const std::vector<CurveColumn>& columns);

} // namespace measure
