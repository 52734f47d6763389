// The host's computation of the analyzer's capture and its check of a picture against it,
// fed with made-up audio: the generator's square tone through a compressor-like gain.

#include "PictureCheck.h"
#include "ExpectedCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using measure::ExpectedCapture;

constexpr double sampleRate = 48000.0;
constexpr int segment = 11520; // 240 ms
constexpr int blockSize = 512;
constexpr int streamLength = 282 * blockSize;
constexpr int width = 1600;
constexpr int height = 800;

// The tone and what reaches the analyzer, sample by sample, two channels each.
struct Audio
{
    std::vector<float> tone[2];
    std::vector<float> input[2];
};

// A square tone at -6 and -20 dBFS, high first, through a gain that falls from 0.9 to 0.3
// after each step up with a 10 ms time constant and comes back in the low segments.
Audio compressedTone()
{
    Audio audio;
    double gain = 1.0;

    for (int n = 0; n < streamLength; ++n)
    {
        const bool high = n % (2 * segment) < segment;
        const auto level = (float) (high ? 0.501187 : 0.1);
        const float sample = (n / 19) % 2 == 0 ? level : -level;
        gain = (high ? 0.3 : 1.0) + (gain - (high ? 0.3 : 1.0)) * std::exp (-1.0 / (high ? 480.0 : 4800.0));

        for (int c = 0; c < 2; ++c)
        {
            audio.tone[c].push_back (sample);
            audio.input[c].push_back ((float) (sample * gain));
        }
    }

    return audio;
}

ExpectedCapture::Settings settings (int window = 8)
{
    ExpectedCapture::Settings s;
    s.highSamples = segment;
    s.lowSamples = segment;
    s.window = window;
    s.captureLength = width;
    return s;
}

// Hands the audio over in blocks of the given sizes (repeated), as the chain does. `tone`
// may give another tone for a block, as an analyzer out of step with its input sees it.
void feed (ExpectedCapture& capture, const Audio& audio, const std::vector<int>& sizes,
           const std::function<const float*(int channel, int start, int block)>& tone = {})
{
    int start = 0;

    for (int b = 0; start < streamLength; ++b)
    {
        const int n = std::min (sizes[(std::size_t) b % sizes.size()], streamLength - start);
        const float* tones[2];
        const float* inputs[2];

        for (int c = 0; c < 2; ++c)
        {
            tones[c] = tone ? tone (c, start, b) : audio.tone[c].data() + start;
            inputs[c] = audio.input[c].data() + start;
        }

        capture.addBlock (tones, inputs, n, true);
        start += n;
    }
}

juce::Image picture (const ExpectedCapture& capture)
{
    return measure::drawCurves (capture.left(), capture.right(), width, height, 10.0, 0.8);
}

TEST (ExpectedCapture, IsTheSameHoweverTheStreamIsCutIntoBlocks)
{
    const auto audio = compressedTone();

    // Sizes as hosts deliver them, whether the window divides them or not.
    const std::vector<std::vector<int>> cuts { { 2 }, { 5 }, { 17 }, { 100 }, { 511 }, { 4096 }, { 300, 7, 512, 2, 64, 129 } };

    for (const int window : { 1, 2, 7, 8, 48 })
    {
        ExpectedCapture whole (settings (window));
        feed (whole, audio, { streamLength });

        for (const auto& sizes : cuts)
        {
            ExpectedCapture cut (settings (window));
            feed (cut, audio, sizes);
            EXPECT_EQ (cut.left(), whole.left()) << "window " << window << ", first block " << sizes[0];
            EXPECT_EQ (cut.right(), whole.right()) << "window " << window << ", first block " << sizes[0];
        }
    }
}

TEST (ExpectedCapture, CountsSegmentsInWholeMillisecondsAsTheGeneratorDoes)
{
    struct Case
    {
        double milliseconds;
        double rate;
        int samples;
    };

    // VST3 hands 247 ms over as 246.99998: within float rounding it plays 247 ms.
    for (const auto& c : { Case { 240.0, 48000.0, 11520 }, Case { 246.99998, 48000.0, 11856 },
                           Case { 246.5, 48000.0, 11808 }, Case { 50.0, 8000.0, 400 },
                           Case { 4000.0, 768000.0, 3072000 } })
        EXPECT_EQ (ExpectedCapture::segmentSamples (c.milliseconds, c.rate), c.samples)
            << c.milliseconds << " ms at " << c.rate << " Hz";
}

TEST (PictureCheck, CatchesAnAnalyzerThatMeasuredOtherAudio)
{
    const auto audio = compressedTone();
    ExpectedCapture expected (settings());
    feed (expected, audio, { blockSize });
    const auto computed = picture (expected);

    const std::vector<float> silence ((std::size_t) blockSize, 0.0f);

    // Block 272 lies in the last capture (from block 270 on); the others run across the
    // step down at 240 ms of the capture before it, where a neighbouring block's tone is
    // 14 dB off.
    struct Fault
    {
        std::string name;
        std::function<const float*(int channel, int start, int block)> tone;
        int columns; // at least this many off
    };

    const auto own = [&audio] (int c, int start)
    { return audio.tone[c].data() + start; };
    const std::vector<Fault> faults {
        { "every block divided by the next block's tone",
          [&] (int c, int start, int)
    { return own (c, std::min (start + blockSize, streamLength - blockSize)); }, 32 },
        { "every block divided by the previous block's tone",
          [&] (int c, int start, int)
    { return own (c, std::max (start - blockSize, 0)); }, 32 },
        { "one block without its tone",
          [&] (int c, int start, int b)
    { return b == 272 ? silence.data() : own (c, start); }, 64 },
        { "one block of the left channel without its tone",
          [&] (int c, int start, int b)
    { return b == 272 && c == 0 ? silence.data() : own (c, start); }, 64 },
    };

    for (const auto& fault : faults)
    {
        ExpectedCapture measured (settings());
        feed (measured, audio, { blockSize }, fault.tone);
        const auto check = measure::compareCurves (picture (measured), computed);
        EXPECT_GE (check.off, fault.columns) << fault.name;
        EXPECT_GT (check.largestDistance, 100) << fault.name;
    }

    const auto same = measure::compareCurves (computed, computed);
    EXPECT_EQ (same.off, 0);
    EXPECT_EQ (same.largestDistance, 0);
    EXPECT_EQ (same.columns, width - 12 - 7);
}
} // namespace
