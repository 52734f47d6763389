#include "processor/Processor.h"

// Every atomic that the audio thread shares with another thread must never fall back to a
// lock inside the standard library.
static_assert (decltype (Stelvane::leftCapture)::value_type::is_always_lock_free);
static_assert (decltype (Stelvane::rightCapture)::value_type::is_always_lock_free);
static_assert (decltype (Stelvane::currentSampleRate)::is_always_lock_free);
static_assert (decltype (Stelvane::peakLevel)::is_always_lock_free);
static_assert (decltype (Stelvane::captureLength)::is_always_lock_free);
static_assert (decltype (Stelvane::freshDataReadyToBeUsed)::is_always_lock_free);
static_assert (decltype (Stelvane::expectedBufferSize)::is_always_lock_free);
static_assert (decltype (Stelvane::publishedSlot)::is_always_lock_free);
static_assert (decltype (Stelvane::freeSlots)::is_always_lock_free);
static_assert (decltype (Stelvane::allocationFailuresToSimulate)::is_always_lock_free);
// JUCE keeps each parameter's value in a std::atomic<float>.
static_assert (std::atomic<float>::is_always_lock_free);
