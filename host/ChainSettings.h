#pragma once

// How the host runs generator -> processor under test -> analyzer, as the command line sets it.
namespace measure
{
struct ChainSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double seconds = 3.0;
    int threads = 1;            // 1: A, PUT, B on one audio thread; 2: A+PUT and B at once
    bool varyBlockSize = false; // each cycle a different size from 1 to blockSize, as some hosts do
    int bypassEvery = 0;        // every Nth cycle the analyzer runs bypassed (0: never)
};
} // namespace measure
