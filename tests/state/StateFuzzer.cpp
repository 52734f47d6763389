// libFuzzer entry point: any bytes handed to setStateInformation. Built only with a clang
// that supports -fsanitize=fuzzer; the ctest runs it for a bounded time over the corpus.
#include "StateFuzzCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Stelvane* const processor = new Stelvane(); // lives for the whole run
    static std::uint32_t round = 0;

    // Move away from what the last input left, so a partly taken state would show.
    ++round;
    for (auto* p : processor->getParameters())
        p->setValueNotifyingHost (static_cast<float> ((round * 37u + static_cast<std::uint32_t> (p->getParameterIndex()) * 11u) % 100u) / 100.0f);
    processor->editorWidth.store (static_cast<int> (round % 3000u));
    processor->editorHeight.store (static_cast<int> (round % 2000u));

    const auto problem = statetest::checkRestore (*processor, data, size);

    if (! problem.empty())
    {
        std::fprintf (stderr, "%s\n", problem.c_str());
        std::abort();
    }

    return 0;
}
