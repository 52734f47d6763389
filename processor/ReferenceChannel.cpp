#include "Processor.h"

#include "common/RealtimeAllowance.h"

#include <limits>
#include <new>

Stelvane::ReferenceSlots Stelvane::sharedBuffer;
Stelvane::ReferenceSlots Stelvane::sharedTriggerBuffer;
std::atomic<bool> Stelvane::freshDataReadyToBeUsed { false };
std::atomic<int> Stelvane::expectedBufferSize { 0 };
std::atomic<std::uint64_t> Stelvane::publishedSlot { 0 };
std::atomic<std::uint32_t> Stelvane::freeSlots { (1u << Stelvane::referenceSlotCount) - 1u };
std::atomic<int> Stelvane::allocationFailuresToSimulate { 0 };

static_assert (Stelvane::referenceSlotCount <= 32, "the free pool is a 32-bit mask");

namespace
{
// Samples each slot's buffers can hold without new memory. Like the buffers, an entry is
// touched only by the slot's owner; the atomics that hand the slot over order it.
std::array<int, Stelvane::referenceSlotCount> slotCapacity {};

constexpr std::uint64_t emptyMailbox = 0;

std::uint64_t mailboxWord (int slot, int numSamples)
{
    return (static_cast<std::uint64_t> (slot + 1) << 32) | static_cast<std::uint32_t> (numSamples);
}

int slotOf (std::uint64_t word) { return static_cast<int> (word >> 32) - 1; }
int sizeOf (std::uint64_t word) { return static_cast<int> (static_cast<std::uint32_t> (word)); }

int claimFreeSlot()
{
    auto mask = Stelvane::freeSlots.load (std::memory_order_relaxed);

    while (mask != 0)
    {
        const int slot = __builtin_ctz (mask);
        if (Stelvane::freeSlots.compare_exchange_weak (mask, mask & ~(1u << slot),
                                                       std::memory_order_acquire, std::memory_order_relaxed))
            return slot;
    }

    return -1;
}

void returnSlot (int slot)
{
    Stelvane::freeSlots.fetch_or (1u << slot, std::memory_order_release);
}

// Gives an owned slot room for numSamples. New memory is built aside and moved in only
// when both buffers could be had, so a failure leaves the slot as it was. (JUCE's own
// growth in setSize leaves a dangling pointer behind when the allocation throws.)
bool fitSlot (int slot, int numSamples)
{
    auto& tone = Stelvane::sharedBuffer[static_cast<std::size_t> (slot)];
    auto& marks = Stelvane::sharedTriggerBuffer[static_cast<std::size_t> (slot)];
    auto& capacity = slotCapacity[static_cast<std::size_t> (slot)];

    if (numSamples > capacity)
    {
        // The one growth of the shared buffers: a block larger than any this slot held.
        STELVANE_ALLOW_ALLOCATION;
        try
        {
            if (Stelvane::takeSimulatedAllocationFailure())
                throw std::bad_alloc();

            juce::AudioBuffer<float> newTone, newMarks;
            newTone.setSize (2, numSamples, false, false, true);
            newMarks.setSize (1, numSamples, false, false, true);
            tone = std::move (newTone);
            marks = std::move (newMarks);
            capacity = numSamples;
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        return true;
    }

    // Within the capacity JUCE keeps the memory and only changes the size.
    tone.setSize (2, numSamples, false, false, true);
    marks.setSize (1, numSamples, false, false, true);
    return true;
}

// Takes a waiting block out of the mailbox unseen, so it cannot be taken a cycle late.
void withdrawWaitingBlock()
{
    const auto old = Stelvane::publishedSlot.exchange (emptyMailbox, std::memory_order_acq_rel);
    if (old != emptyMailbox)
        returnSlot (slotOf (old));
    Stelvane::freshDataReadyToBeUsed.store (false, std::memory_order_release);
}
} // namespace

int Stelvane::beginPublishing (int numSamples)
{
    expectedBufferSize.store (numSamples, std::memory_order_release);

    if (numSamples < 1)
    {
        withdrawWaitingBlock();
        return -1;
    }

    const int slot = claimFreeSlot();
    if (slot < 0)
    {
        withdrawWaitingBlock();
        return -1;
    }

    if (! fitSlot (slot, numSamples))
    {
        returnSlot (slot);
        withdrawWaitingBlock();
        return -1;
    }

    return slot;
}

void Stelvane::finishPublishing (int slot, int numSamples)
{
    const auto replaced = publishedSlot.exchange (mailboxWord (slot, numSamples), std::memory_order_acq_rel);
    if (replaced != emptyMailbox)
        returnSlot (slotOf (replaced));
    freshDataReadyToBeUsed.store (true, std::memory_order_release);
}

bool Stelvane::publishToSharedBuffer (const float* tone0, const float* tone1, const float* marks, int numSamples)
{
    const int slot = beginPublishing (numSamples);
    if (slot < 0)
        return false;

    auto& tone = sharedBuffer[static_cast<std::size_t> (slot)];
    juce::FloatVectorOperations::copy (tone.getWritePointer (0), tone0, numSamples);
    juce::FloatVectorOperations::copy (tone.getWritePointer (1), tone1, numSamples);
    juce::FloatVectorOperations::copy (sharedTriggerBuffer[static_cast<std::size_t> (slot)].getWritePointer (0),
                                       marks, numSamples);
    finishPublishing (slot, numSamples);
    return true;
}

void Stelvane::readFromSharedBuffer (juce::AudioBuffer<float>& reference, ReferenceSlots& source,
                                     juce::AudioBuffer<float>& trigger, ReferenceSlots& triggerSource,
                                     int numSamples)
{
    auto word = publishedSlot.load (std::memory_order_acquire);
    int slot = -1;

    // Only a block of this analyzer's size is taken; the exchange makes the slot ours
    // alone, and fails only when another thread changed the mailbox meanwhile.
    while (word != emptyMailbox && sizeOf (word) == numSamples)
    {
        if (publishedSlot.compare_exchange_weak (word, emptyMailbox, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            slot = slotOf (word);
            break;
        }
    }

    if (slot < 0)
    {
        reference.clear();
        trigger.clear();
        return;
    }

    freshDataReadyToBeUsed.store (false, std::memory_order_release);

    const auto& tone = source[static_cast<std::size_t> (slot)];
    const auto& marks = triggerSource[static_cast<std::size_t> (slot)];
    juce::FloatVectorOperations::copy (reference.getWritePointer (0), tone.getReadPointer (0), numSamples);
    juce::FloatVectorOperations::copy (reference.getWritePointer (1), tone.getReadPointer (1), numSamples);
    juce::FloatVectorOperations::copy (trigger.getWritePointer (0), marks.getReadPointer (0), numSamples);

    returnSlot (slot);
}

bool Stelvane::takeSimulatedAllocationFailure() noexcept
{
    auto pending = allocationFailuresToSimulate.load (std::memory_order_relaxed);
    while (pending > 0)
        if (allocationFailuresToSimulate.compare_exchange_weak (pending, pending - 1, std::memory_order_relaxed))
            return true;
    return false;
}

void Stelvane::resetReferenceChannel()
{
    publishedSlot.store (emptyMailbox);
    freeSlots.store ((1u << referenceSlotCount) - 1u);
    freshDataReadyToBeUsed.store (false);
    expectedBufferSize.store (0);
    allocationFailuresToSimulate.store (0);

    for (std::size_t s = 0; s < static_cast<std::size_t> (referenceSlotCount); ++s)
    {
        sharedBuffer[s] = juce::AudioBuffer<float>();
        sharedTriggerBuffer[s] = juce::AudioBuffer<float>();
        slotCapacity[s] = 0;
    }
}
