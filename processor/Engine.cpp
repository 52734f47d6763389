#include "Processor.h"

// Placeholders until the engine lands: the audio passes through untouched.
void Stelvane::processGeneratorMode (juce::AudioBuffer<float>&, int, float*, float*) {}
void Stelvane::processAnalyzerMode (juce::AudioBuffer<float>&, int, float*, float*) {}
