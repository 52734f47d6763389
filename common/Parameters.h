/*
 * Declares factories that turn a ParameterNames entry, a range and a default into a JUCE float or
 * int parameter.
 */
#pragma once

#include "ZarnCommon.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

std::unique_ptr<juce::RangedAudioParameter> newFloatParam (ParameterNames parameter, float minimum, float maximum, float defaultValue);
std::unique_ptr<juce::RangedAudioParameter> newIntParam (ParameterNames parameter, int minimum, int maximum, int defaultValue);
