#pragma once

// The benchmarks' only contact with the reference channel's internals, so a change of
// the channel touches this file alone.
class Stelvane;

namespace bench
{
// Publishes a block of tone (two channels) and marks as a generator does.
void publishReference (const float* left, const float* right, const float* marks, int numSamples);

// Empties the channel and frees its memory, as at load time; only between benchmarks.
void resetChannel();

// Takes the waiting block, if any, into scratch memory: the channel is then idle.
void drainChannel (Stelvane& analyzer, int numSamples);

// Publishes again the block published last, without rewriting its samples, so an analyzer
// can take a whole reference in every iteration at the cost of the channel's atomics.
void rearmReference (int numSamples);
} // namespace bench
