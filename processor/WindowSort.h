#pragma once

// Sorting of the analyzer's windows of gain ratios.
namespace WindowSort
{
constexpr int maxCount = 64;

// Sorts count (up to maxCount) values ascending, every NaN behind every number (+inf
// included). The result is the order a comparison sort with that rule gives: the slots
// keep it for the next block's seam, so the whole order counts, not just the middle.
void sort (float* slots, int count);
} // namespace WindowSort
