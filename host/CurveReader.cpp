/*
 * Reads a rendered analyzer window back into curve positions. For each pixel column from 12 up to
 * the level meter, readCurves sorts curve-coloured pixels into the left and right channels and
 * reduces each channel to a coverage-weighted centre row plus its top and bottom rows.
 * showsEditorBackground checks for the editor's grey, and curvesAsCsv writes the columns out as
 * text.
 */
#include "CurveReader.h"

#include "editor/CurveGeometry.h"

#include <cstdlib>
#include <sstream>

namespace measure
{
namespace
{
constexpr int meterReach = 7; // the meter is a 6 px line at x display width - 3

struct Accumulator
{
    double weight = 0.0;
    double weightedRow = 0.0;
    int top = -1;
    int bottom = -1;

    // Rows arrive top to bottom, so top is the first row hit and bottom the last. Rows 10 at
    // coverage 1 and 11 at coverage 0.5 give a centre of (10.5 + 5.75) / 1.5 ≈ 10.83.
    void add (int row, double w)
    {
        weight += w;
        weightedRow += w * (row + 0.5);
        top = top < 0 ? row : top;
        bottom = row;
    }

    std::optional<CurveRows> result() const
    {
        if (weight <= 0.0)
            return std::nullopt;

        return CurveRows { weightedRow / weight, top, bottom };
    }
};
} // namespace

std::vector<CurveColumn> readCurves (const juce::Image& window)
{
    const int width = window.getWidth();
    const int height = window.getHeight();
    const int displayWidth = juce::jmax (width, CurveGeometry::minimumDisplayWidth);
    // A width of 1600 reads columns 12 to 1592, which stay clear of the meter. A width of 300
    // reads up to column 299, since the meter then lies beyond the image.
    const int end = juce::jmin (width, displayWidth - meterReach);

    std::vector<CurveColumn> columns;
    const juce::Image::BitmapData pixels (window, juce::Image::BitmapData::readOnly);

    for (int x = CurveGeometry::firstColumn; x < end; ++x)
    {
        Accumulator left;
        Accumulator right;

        for (int y = 0; y < height; ++y)
        {
            const auto colour = pixels.getPixelColour (x, y);
            const int r = colour.getRed();
            const int g = colour.getGreen();
            const int b = colour.getBlue();

            // Both curve colours have full green and no red; grey, white and black have
            // equal components. How far green exceeds red is the curve's coverage.
            const double coverage = (g - r) / 255.0;

            if (coverage < 0.25 || b > g + 8)
                continue;

            // Blue follows green for cyan and red for lime.
            if (b - r > (g - r) / 2)
                left.add (y, coverage);
            else
                right.add (y, coverage);
        }

        columns.push_back ({ x, left.result(), right.result() });
    }

    return columns;
}

bool showsEditorBackground (const juce::Image& window)
{
    if (window.getWidth() < 3 || window.getHeight() < 1)
        return false;

    // Column 2 lies left of the curves' first column, so only the background can show there.
    const auto probe = window.getPixelAt (2, window.getHeight() / 2);
    const auto near = [] (juce::uint8 value)
    { return std::abs ((int) value - 0x80) <= 2; };
    return near (probe.getRed()) && near (probe.getGreen()) && near (probe.getBlue());
}

std::string curvesAsCsv (const std::vector<CurveColumn>& columns)
{
    std::ostringstream out;
    out << "x,left_y,left_top,left_bottom,right_y,right_top,right_bottom\n";

    const auto write = [&out] (const std::optional<CurveRows>& rows)
    {
        if (rows)
            out << ',' << rows->centre << ',' << rows->top << ',' << rows->bottom;
        else
            out << ",,,";
    };

    for (const auto& column : columns)
    {
        out << column.x;
        write (column.left);
        write (column.right);
        out << '\n';
    }

    return out.str();
}
} // namespace measure
