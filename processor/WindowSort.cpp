#include "WindowSort.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();

// Copies the numbers into `numbers` and returns how many there are; NaNs are left out, as
// they all go behind the numbers anyway.
int setNaNsAside (const float* slots, int count, float* numbers)
{
    int numberCount = 0;
    for (int s = 0; s < count; ++s)
        if (! std::isnan (slots[s]))
            numbers[numberCount++] = slots[s];
    return numberCount;
}

void putBack (float* slots, int count, const float* sortedNumbers, int numberCount)
{
    std::copy (sortedNumbers, sortedNumbers + numberCount, slots);
    std::fill (slots + numberCount, slots + count, std::numeric_limits<float>::quiet_NaN());
}

// Each number's place is its rank: the count of numbers below it, plus equal ones before
// it. That is branch-free work the compiler vectorises, where a comparison sort on a window
// of noisy ratios mispredicts about every other branch.
void rankSort (float* slots, int count)
{
    float numbers[WindowSort::maxCount];
    const int numberCount = setNaNsAside (slots, count, numbers);

    for (int i = 0; i < numberCount; ++i)
    {
        const float value = numbers[i];
        int rank = 0;
        // Equal numbers keep their order: those before this one count, those after do not.
        for (int j = 0; j < i; ++j)
            rank += static_cast<int> (numbers[j] <= value);
        for (int j = i + 1; j < numberCount; ++j)
            rank += static_cast<int> (numbers[j] < value);
        slots[rank] = value;
    }

    std::fill (slots + numberCount, slots + count, std::numeric_limits<float>::quiet_NaN());
}

// Up to 8 values (the default window is 8): a fixed 19-step sorting network of min and max.
// +inf pads the rest, and being the largest number it stays behind the real ones.
void networkSort8 (float* slots, int count)
{
    float v[8];
    const int numberCount = setNaNsAside (slots, count, v);
    std::fill (v + numberCount, v + 8, infinity);

    const auto order = [&v] (int a, int b)
    {
        const float low = std::min (v[a], v[b]);
        v[b] = std::max (v[a], v[b]);
        v[a] = low;
    };
    // clang-format off
    order (0, 2); order (1, 3); order (4, 6); order (5, 7);
    order (0, 4); order (1, 5); order (2, 6); order (3, 7);
    order (0, 1); order (2, 3); order (4, 5); order (6, 7);
    order (2, 4); order (3, 5);
    order (1, 4); order (3, 6);
    order (1, 2); order (3, 4); order (5, 6);
    // clang-format on

    putBack (slots, count, v, numberCount);
}

#if defined(__SSE2__)
// A bitonic network over 64 values in 16 registers of 4. The value in lane l of register r
// has place 16 * l + r, so the merges of up to 16 places run between whole registers and
// only the last two merges cross lanes. Every step puts the minimum at the lower place.
class Bitonic64
{
public:
    void sort (float* values)
    {
        for (int r = 0; r < 16; ++r)
            v[r] = _mm_loadu_ps (values + 4 * r);

        // Unrolled, so that the sixteen values stay in registers.
        // clang-format off
        #pragma GCC unroll 4
        for (int size = 2; size <= 16; size *= 2)
        {
            #pragma GCC unroll 16
            for (int r = 0; r < 16; ++r)
                if ((r ^ (size - 1)) > r)
                    order (r, r ^ (size - 1));
            cleanRegisters (size / 4);
        }
        // clang-format on

        for (int r = 0; r < 8; ++r)
            mirrorAcrossLanePairs (v[r], v[15 - r]);
        cleanRegisters (8);

        for (int r = 0; r < 8; ++r)
            mirrorAcrossAllLanes (v[r], v[15 - r]);
        for (auto& x : v)
            x = cleanAdjacentLanes (x);
        cleanRegisters (8);

        alignas (16) float lanes[16][4];
        for (int r = 0; r < 16; ++r)
            _mm_store_ps (lanes[r], v[r]);
        for (int l = 0; l < 4; ++l)
            for (int r = 0; r < 16; ++r)
                values[16 * l + r] = lanes[r][l];
    }

private:
    __m128 v[16];

    void order (int a, int b)
    {
        const __m128 low = _mm_min_ps (v[a], v[b]);
        v[b] = _mm_max_ps (v[a], v[b]);
        v[a] = low;
    }

    // Half-cleaners between registers, from `distance` down to 1.
    forcedinline void cleanRegisters (int distance)
    {
        // clang-format off
        #pragma GCC unroll 4
        for (int d = distance; d >= 1; d /= 2)
            #pragma GCC unroll 16
            for (int r = 0; r < 16; ++r)
                if ((r & d) == 0)
                    order (r, r | d);
        // clang-format on
    }

    // Places 16 apart: lanes 0/1 and 2/3 of each register.
    static __m128 cleanAdjacentLanes (__m128 x)
    {
        const __m128 even = _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 odd = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 1, 3, 1));
        return _mm_unpacklo_ps (_mm_min_ps (even, odd), _mm_max_ps (even, odd));
    }

    // The first step of merging runs of 32: place p meets 31 - p within its half, which is
    // lane l of register r against lane l ^ 1 of register 15 - r.
    static void mirrorAcrossLanePairs (__m128& a, __m128& b)
    {
        const __m128 swapped = _mm_shuffle_ps (b, b, _MM_SHUFFLE (2, 3, 0, 1));
        const __m128 low = _mm_min_ps (a, swapped);
        const __m128 high = _mm_max_ps (a, swapped);
        // a holds the lower place in lanes 0 and 2, b in lanes 1 and 3 (of a's numbering).
        const __m128 forA = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 2, 0));
        const __m128 forB = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 3, 1));
        a = _mm_shuffle_ps (forA, forA, _MM_SHUFFLE (3, 1, 2, 0));
        b = _mm_shuffle_ps (forB, forB, _MM_SHUFFLE (3, 1, 2, 0));
    }

    // The first step of merging runs of 64: place p meets 63 - p, which is lane l of
    // register r against lane 3 - l of register 15 - r.
    static void mirrorAcrossAllLanes (__m128& a, __m128& b)
    {
        const __m128 reversed = _mm_shuffle_ps (b, b, _MM_SHUFFLE (0, 1, 2, 3));
        const __m128 low = _mm_min_ps (a, reversed);
        const __m128 high = _mm_max_ps (a, reversed);
        // a holds the lower place in lanes 0 and 1, b in lanes 2 and 3 (of a's numbering).
        a = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 2, 1, 0));
        const __m128 forB = _mm_shuffle_ps (high, low, _MM_SHUFFLE (3, 2, 1, 0));
        b = _mm_shuffle_ps (forB, forB, _MM_SHUFFLE (0, 1, 2, 3));
    }
};

// Larger windows: the 64-value network costs the same at any count, so it pays only when a
// window is large enough that ranking costs more.
constexpr int networkFrom = 20;

bool networkSort64 (float* slots, int count)
{
    if (count < networkFrom)
        return false;

    alignas (16) float numbers[64];
    const int numberCount = setNaNsAside (slots, count, numbers);
    std::fill (numbers + numberCount, numbers + 64, infinity);
    Bitonic64().sort (numbers);
    putBack (slots, count, numbers, numberCount);
    return true;
}
#else
bool networkSort64 (float*, int) { return false; }
#endif
} // namespace

void WindowSort::sort (float* slots, int count)
{
    jassert (count >= 0 && count <= maxCount);

    if (count <= 8)
        networkSort8 (slots, count);
    else if (! networkSort64 (slots, count))
        rankSort (slots, count);
}
