// Generator and analyzer blocks through processBlock, alone and as a pair.
#include "BenchSupport.h"
#include "ChannelAccess.h"

namespace
{
void generatorBlock (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    bench::resetChannel();
    auto generator = bench::makeProcessor (true, n);
    juce::AudioBuffer<float> buffer (2, n);
    buffer.clear();
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        generator->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    bench::reportBudgetShare (state, n);
}

void analyzerBlock (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    const auto window = static_cast<int> (state.range (1));

    // One real generator block is the reference; the analyzer's input is that tone
    // through a moving gain.
    bench::resetChannel();
    auto generator = bench::makeProcessor (true, n);
    auto analyzer = bench::makeProcessor (false, n, window);
    juce::AudioBuffer<float> tone (2, n);
    juce::MidiBuffer midi;
    generator->processBlock (tone, midi);
    bench::drainChannel (*analyzer, n);
    // Published again with a mark on the first sample, so a capture that reached its 3000
    // points restarts in the next block: the analyzer keeps recording.
    std::vector<float> marks (static_cast<std::size_t> (n), 0.0f);
    marks[0] = 1.0f;
    bench::publishReference (tone.getReadPointer (0), tone.getReadPointer (1), marks.data(), n);
    bench::drainChannel (*analyzer, n);

    const auto gains = bench::gainCurve (n);
    juce::AudioBuffer<float> input (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            input.setSample (c, i, tone.getSample (c, i) * gains[static_cast<std::size_t> (i)]);

    // A few blocks first, so the windows hold ratios only, as in a running measurement.
    for (int b = 0; b < 4; ++b)
    {
        bench::rearmReference (n);
        analyzer->processBlock (input, midi);
    }

    for (auto _ : state)
    {
        bench::rearmReference (n);
        // Analyzer mode leaves the audio as it is, so the same input serves every block.
        analyzer->processBlock (input, midi);
        benchmark::ClobberMemory();
    }
    float largest = 0.0f;
    for (const auto& point : analyzer->leftCapture)
        largest = std::max (largest, point.load());
    if (largest < 0.1f)
        state.SkipWithError ("the analyzer recorded no ratio: the reference did not arrive");
    bench::reportBudgetShare (state, n);
}

void generatorToAnalyzer (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    const auto window = static_cast<int> (state.range (1));
    bench::resetChannel();
    auto generator = bench::makeProcessor (true, n);
    auto analyzer = bench::makeProcessor (false, n, window);
    // The shortest segments: a mark every 100 ms restarts the analyzer's capture soon after
    // its 3000 points are recorded.
    testsupport::setPlain (*generator, "durationHigh", 50.0f);
    testsupport::setPlain (*generator, "durationLow", 50.0f);

    juce::AudioBuffer<float> generatorBuffer (2, n);
    juce::AudioBuffer<float> analyzerBuffer (2, n);
    generatorBuffer.clear();
    juce::MidiBuffer midi;

    // A second of a moving gain stands in for the processor under test between the two.
    const auto gains = bench::gainCurve (48000 + n);
    std::size_t position = 0;

    for (auto _ : state)
    {
        generator->processBlock (generatorBuffer, midi);

        for (int c = 0; c < 2; ++c)
        {
            const float* gain = gains.data() + position;
            const float* in = generatorBuffer.getReadPointer (c);
            float* out = analyzerBuffer.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                out[i] = in[i] * gain[i];
        }
        position = (position + static_cast<std::size_t> (n)) % 48000;

        analyzer->processBlock (analyzerBuffer, midi);
        benchmark::ClobberMemory();
    }
    bench::reportBudgetShare (state, n);
}

// Kept apart so the pair's figure can be read without the stand-in's share.
void standInProcessor (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    juce::AudioBuffer<float> from (2, n);
    juce::AudioBuffer<float> to (2, n);
    from.clear();
    const auto gains = bench::gainCurve (48000 + n);
    std::size_t position = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float* gain = gains.data() + position;
            const float* in = from.getReadPointer (c);
            float* out = to.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                out[i] = in[i] * gain[i];
        }
        position = (position + static_cast<std::size_t> (n)) % 48000;
        benchmark::ClobberMemory();
    }
    bench::reportBudgetShare (state, n);
}

} // namespace

BENCHMARK (generatorBlock)->Apply (bench::blockArguments)->UseRealTime();
BENCHMARK (analyzerBlock)->Apply (bench::blockAndWindowArguments)->UseRealTime();
BENCHMARK (generatorToAnalyzer)->Apply (bench::blockAndWindowArguments)->UseRealTime();
BENCHMARK (standInProcessor)->Apply (bench::blockArguments)->UseRealTime();
