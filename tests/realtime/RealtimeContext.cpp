/*
 * Runs the processor's processBlock inside the realtime sanitizer's nonblocking context, and sets
 * the sanitizer's default options so the first report halts the process, using the given
 * symbolizer when one is built in.
 */
#include "RealtimeContext.h"

#include "common/RealtimeAllowance.h"

#if ! STELVANE_HAS_RTSAN
 #error "The realtime tests must be built with -fsanitize=realtime (STELVANE_SANITIZE=realtime)."
#endif

void processInRealtimeContext (Stelvane& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
    [[clang::nonblocking]]
{
    processor.processBlock (block, midi);
}

extern "C" const char* __rtsan_default_options();

extern "C" const char* __rtsan_default_options()
{
#ifdef STELVANE_SYMBOLIZER
    return "halt_on_error=1:external_symbolizer_path=" STELVANE_SYMBOLIZER;
#else
    return "halt_on_error=1";
#endif
}
