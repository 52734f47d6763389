/*
 * Builds the processor and runs its block, with stereo in and out, a parameter tree, and a table
 * of pointers into that tree for getFloatKnobValue. Each block either generates the tone or
 * analyses against the shared reference, as genMode says, then raises the peak meter from the
 * first output channel. prepareToPlay stores the sample rate atomically for the generator to read.
 */
#include "Processor.h"

#include <cmath>

Stelvane::Stelvane()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout()),
      parameterPointers (static_cast<std::size_t> (numParameters) + 1, nullptr)
{
    // Fills only the entries from xZoomFactor to waveform, each looked up by the identifier
    // queryParameter gives, so the tree must already be built.
    for (int p = xZoomFactor; p <= waveform; ++p)
    {
        const auto query = queryParameter (static_cast<ParameterNames> (p), {});
        parameterPointers[static_cast<std::size_t> (p)] = valueTreeState.getParameter (juce::StringRef (query.identifier.c_str()));
    }

    // The capture points start at 0, so the editor reads zeros until a capture is made.
    for (auto& point : leftCapture)
        point.store (0.0f);
    for (auto& point : rightCapture)
        point.store (0.0f);

    for (int s = 0; s < maxWindow; ++s)
    {
        leftWindow[static_cast<std::size_t> (s)] = 0.0f;
        rightWindow[static_cast<std::size_t> (s)] = 0.0f;
    }
}

Stelvane::~Stelvane() = default;

float Stelvane::getFloatKnobValue (ParameterNames parameter) const
{
    // The table is indexed by the enum value; the three integer parameters are read through
    // AudioParameterInt and all others through AudioParameterFloat.
    auto* p = parameterPointers[static_cast<std::size_t> (parameter)];

    // The integer parameters are AudioParameterInt objects; JUCE keeps them at whole numbers.
    if (parameter == xZoomFactor || parameter == genMode || parameter == waveform)
        return static_cast<float> (static_cast<juce::AudioParameterInt*> (p)->get());

    return static_cast<juce::AudioParameterFloat*> (p)->get();
}

void Stelvane::updatePeakMeter (const float* samples, int numSamples)
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    const float lowest = std::abs (range.getStart());
    const float highest = std::abs (range.getEnd());
    // Takes the larger magnitude of the two extremes: a minimum of -0.8 and a maximum of 0.5 give
    // 0.8.
    const float m = lowest < highest ? highest : lowest;

    // The stored peak is only ever raised here, never lowered.
    if (m > peakLevel.load (std::memory_order_acquire))
        peakLevel.store (m, std::memory_order_release);
}

void Stelvane::prepareToPlay (double sampleRate, int)
{
    // The rate is stored as given, even 0 or non-finite; updateParameters then refuses it and the
    // generator plays silence.
    currentSampleRate.store (sampleRate, std::memory_order_release);
}

void Stelvane::releaseResources() {}

void Stelvane::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Denormals are flushed for the duration of this block.
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // With fewer than 2 samples or 2 channels the block is silenced and neither mode runs.
    if (numSamples < 2 || numChannels < 2)
    {
        buffer.clear();
        return;
    }

    float* ch0 = buffer.getWritePointer (0);
    float* ch1 = buffer.getWritePointer (1);

    // When either channel has no memory, every channel that has memory is cleared instead.
    if (ch0 == nullptr || ch1 == nullptr)
    {
        for (int c = 0; c < numChannels; ++c)
            if (auto* channel = buffer.getWritePointer (c))
                juce::FloatVectorOperations::clear (channel, numSamples);
        return;
    }

    // Any non-zero genMode selects the generator; only 0 selects the analyzer.
    if (! juce::exactlyEqual (getFloatKnobValue (genMode), 0.0f))
        processGeneratorMode (buffer, numSamples, ch0, ch1);
    else
        processAnalyzerMode (buffer, numSamples, ch0, ch1);

    // Only channel 0 feeds the meter.
    updatePeakMeter (ch0, numSamples);
}
