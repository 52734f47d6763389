/*
 * Implements two built-in test processors on a shared stereo base: a plain gain and a feed-forward
 * compressor with both channels linked. addFloat registers each parameter with the processor and
 * returns a non-owning pointer, which the subclasses keep as members and read once per block. The
 * compressor keeps its gain envelope in dB across blocks, and prepareToPlay resets that envelope
 * and takes the sample rate that turns the attack and release times into coefficients.
 */
#include "ReferenceProcessors.h"

#include <cmath>

namespace measure
{
SimpleProcessor::SimpleProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

juce::AudioParameterFloat* SimpleProcessor::addFloat (const juce::String& id, float minimum, float maximum,
                                                      float defaultValue)
{
    // The identifier also serves as the display name, with version 1 and a linear range from
    // minimum to maximum.
    auto parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                  juce::NormalisableRange<float> (minimum, maximum),
                                                                  defaultValue);
    // The raw pointer is taken before release so it stays usable once addParameter has taken
    // ownership.
    auto* raw = parameter.get();
    addParameter (parameter.release());
    return raw;
}

PlainGain::PlainGain()
    : gainDb (addFloat ("gain", -60.0f, 24.0f, 0.0f))
{
}

void PlainGain::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Converts dB to a linear factor: 0 dB gives 1, -20 dB gives 0.1 and +24 dB gives about 15.85.
    buffer.applyGain ((float) std::pow (10.0, gainDb->get() / 20.0));
}

ReferenceCompressor::ReferenceCompressor()
    : threshold (addFloat ("threshold", -80.0f, 0.0f, -20.0f)),
      ratio (addFloat ("ratio", 1.0f, 100.0f, 4.0f)),
      attack (addFloat ("attack", 0.01f, 2000.0f, 10.0f)),
      release (addFloat ("release", 0.01f, 5000.0f, 100.0f))
{
}

void ReferenceCompressor::prepareToPlay (double newSampleRate, int)
{
    // A zero, negative or non-finite rate keeps the previous one (48000 at first), so the
    // coefficients stay finite.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    envelopeDb = 0.0;
}

void ReferenceCompressor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const double thresholdDb = threshold->get();
    // With a ratio of 4 the slope is 0.75, so a level 8 dB over the threshold is pulled down by 6
    // dB and ends 2 dB over.
    const double slope = 1.0 - 1.0 / (double) ratio->get();
    // This is a one-pole coefficient per sample: 10 ms at 48 kHz is 480 samples, giving a =
    // exp(-1/480) ≈ 0.99792.
    const double attackCoefficient = std::exp (-1.0 / (attack->get() * 0.001 * sampleRate));
    const double releaseCoefficient = std::exp (-1.0 / (release->get() * 0.001 * sampleRate));
    const int channels = buffer.getNumChannels();

    for (int n = 0; n < buffer.getNumSamples(); ++n)
    {
        double peak = 0.0;

        for (int c = 0; c < channels; ++c)
            peak = std::max (peak, (double) std::abs (buffer.getSample (c, n)));

        // The 1e-9 floor makes silence read as -180 dBFS instead of minus infinity.
        const double levelDb = 20.0 * std::log10 (std::max (peak, 1.0e-9));
        const double targetDb = levelDb > thresholdDb ? (thresholdDb - levelDb) * slope : 0.0;
        // A target below the envelope asks for more reduction, so attack applies; otherwise
        // release applies.
        const double a = targetDb < envelopeDb ? attackCoefficient : releaseCoefficient;
        envelopeDb = targetDb + a * (envelopeDb - targetDb);

        if (! std::isfinite (envelopeDb))
            envelopeDb = 0.0;

        const auto gain = (float) std::pow (10.0, envelopeDb / 20.0);

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, n, buffer.getSample (c, n) * gain);
    }
}
} // namespace measure
