#pragma once

#include <array>

// The capture the analyzer should hold, computed by the host from the audio it handed over:
// the generator's tone and the analyzer's input, block by block, as the analyzer measures them.
namespace measure
{
class ExpectedCapture
{
public:
    static constexpr int captureSize = 3000; // points the analyzer keeps
    static constexpr int maxWindow = 64;

    struct Settings
    {
        int highSamples = 11520; // the generator's segments, in samples
        int lowSamples = 11520;
        int window = 8;           // xZoomFactor: samples per point
        int captureLength = 1600; // the analyzer window's width: points per capture
    };

    explicit ExpectedCapture (const Settings& settings);

    // One cycle of the chain: the tone the generator played and what reached the analyzer,
    // two channels each, and whether the analyzer ran (false: bypassed). No allocation, no lock.
    void addBlock (const float* const* tone, const float* const* input, int numSamples, bool analyzerRuns) noexcept;

    const std::array<float, captureSize>& left() const noexcept { return leftCapture; }
    const std::array<float, captureSize>& right() const noexcept { return rightCapture; }

    // A segment length in samples as the generator counts it from its duration in ms.
    static int segmentSamples (double milliseconds, double sampleRate);

private:
    bool nextSampleIsMarked() noexcept;
    float pointOf (const std::array<float, maxWindow>& ratios) const noexcept;

    const int highSamples;
    const int lowSamples;
    const int window;
    const int length;

    // The generator's segments: the high one comes first.
    bool high = true;
    int samplesInSegment = 0;

    // The analyzer: the latest ratios, one slot per sample of the window, and the capture.
    std::array<float, maxWindow> leftRatios {};
    std::array<float, maxWindow> rightRatios {};
    int slot = 0;
    bool markedCaptureRuns = false;
    int index = 0;
    std::array<float, captureSize> leftCapture {};
    std::array<float, captureSize> rightCapture {};
};
} // namespace measure
