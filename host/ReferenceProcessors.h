#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Built-in processors under test, simple enough that a test can compute their output.
namespace measure
{
// Base for the two: stereo in and out, no editor, no state, parameters by identifier.
class SimpleProcessor : public juce::AudioProcessor
{
public:
    SimpleProcessor();

    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

protected:
    juce::AudioParameterFloat* addFloat (const juce::String& id, float minimum, float maximum, float defaultValue);
};

// A plain gain in dB.
class PlainGain final : public SimpleProcessor
{
public:
    PlainGain();

    const juce::String getName() const override { return "gain"; }
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

private:
    juce::AudioParameterFloat* gainDb;
};

// Feed-forward reference compressor, both channels linked. For each sample n:
//
//   level     L[n] = 20 log10 (max (max over channels |x_c[n]|, 1e-9))          (dBFS)
//   target    c[n] = (T - L[n]) (1 - 1/R)  when L[n] > T, else 0                   (dB)
//   envelope  g[n] = c[n] + a (g[n-1] - c[n]),  g[-1] = 0                          (dB)
//             a = exp (-1 / (tau fs)), tau = attack when c[n] < g[n-1], else release
//   output    y_c[n] = x_c[n] 10^(g[n] / 20)
//
// T threshold (dBFS), R ratio, attack and release in ms. So after a step to a steady level
// above the threshold the gain in dB settles on (T - L)(1 - 1/R) as a one-pole curve with
// the attack time constant: g[n0 + k] = c + (g[n0 - 1] - c) a^(k + 1).
class ReferenceCompressor final : public SimpleProcessor
{
public:
    ReferenceCompressor();

    const juce::String getName() const override { return "reference compressor"; }
    void prepareToPlay (double sampleRate, int) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

private:
    juce::AudioParameterFloat* threshold;
    juce::AudioParameterFloat* ratio;
    juce::AudioParameterFloat* attack;
    juce::AudioParameterFloat* release;

    double sampleRate = 48000.0;
    double envelopeDb = 0.0;
};
} // namespace measure
