#pragma once

// What must hold after any bytes are handed to setStateInformation; shared by the
// randomized test and the libFuzzer entry point.
#include "StateTestSupport.h"
#include "processor/StateReaderGate.h"

#include <climits>
#include <cmath>
#include <string>

namespace statetest
{
// Empty when everything held, else what went wrong.
inline std::string checkRestore (Stelvane& processor, const void* data, std::size_t size, bool* wasAccepted = nullptr)
{
    const int sizeInBytes = size > INT_MAX ? INT_MAX : static_cast<int> (size);
    const auto type = processor.valueTreeState.copyState().getType().toString();
    const auto before = observe (processor);

    processor.setStateInformation (data, sizeInBytes);

    const auto after = observe (processor);
    const auto xml = StateReaderGate::isReadable (data, sizeInBytes) ? juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes)
                                                                     : nullptr;

    const bool accepted = xml != nullptr && xml->hasTagName (type);

    if (wasAccepted != nullptr)
        *wasAccepted = accepted;

    if (! accepted)
        return after == before ? std::string() : "a state that was not accepted changed the processor";

    for (int p = xZoomFactor; p <= waveform; ++p)
    {
        const float v = after.values[static_cast<std::size_t> (p)];
        const auto& range = parameter (processor, parameterIds[static_cast<std::size_t> (p)]).getNormalisableRange();

        if (! std::isfinite (v) || v < range.start || v > range.end)
            return std::string ("parameter out of its range after a restore: ") + parameterIds[static_cast<std::size_t> (p)];
    }

    // Whatever was taken in is saved in a form that restores to the same values.
    const auto saved = save (processor);

    if (! StateReaderGate::isReadable (saved.getData(), static_cast<int> (saved.getSize())))
        return "the save after an accepted state is not readable";

    Stelvane other;
    restore (other, saved);
    const auto reread = observe (other);

    if (reread.width != after.width || reread.height != after.height)
        return "the save after an accepted state does not restore to the same editor size";

    // JUCE hands values over normalised, so they may come back a rounding step off.
    for (int p = xZoomFactor; p <= waveform; ++p)
    {
        const auto i = static_cast<std::size_t> (p);
        const auto& range = parameter (processor, parameterIds[i]).getNormalisableRange();

        if (std::abs (reread.values[i] - after.values[i]) > 1.0e-6f * (range.end - range.start))
            return std::string ("the save after an accepted state does not restore the value of ") + parameterIds[i];
    }

    return {};
}
} // namespace statetest
