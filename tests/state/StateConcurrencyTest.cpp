// Saves and restores on host threads while parameters change and the message-thread side
// writes them into the state tree and stores the editor size. Meant to run under TSan.
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace statetest;

namespace
{
std::vector<juce::MemoryBlock> sampleStates()
{
    Stelvane p;
    std::vector<juce::MemoryBlock> states { save (p) };

    setPlain (p, "frequency", 440.0f);
    p.editorWidth.store (1200);
    p.editorHeight.store (700);
    states.push_back (save (p));

    auto lower = document (states.back());
    lower->setTagName ("parameters");
    states.push_back (frame (*lower));

    auto missing = document (states.front());
    missing->removeChildElement (missing->getChildByAttribute ("id", "genMode"), true);
    states.push_back (frame (*missing));
    return states;
}

// Host automation: moves every parameter, over and over.
void automate (Stelvane& processor, const std::atomic<bool>& stop, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> normalised (0.0f, 1.0f);

    while (! stop.load())
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (normalised (random));
}

// The checks a host thread makes on what it saved.
void expectWellFormed (const juce::MemoryBlock& saved)
{
    auto xml = document (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getNumChildElements(), 10);
    EXPECT_TRUE (xml->hasAttribute ("editorWidth"));
    EXPECT_TRUE (xml->hasAttribute ("editorHeight"));
}

void saveAndRestore (Stelvane& processor, const std::vector<juce::MemoryBlock>& states, int rounds)
{
    for (int round = 0; round < rounds; ++round)
    {
        const auto saved = save (processor);
        expectWellFormed (saved);
        restore (processor, states[static_cast<std::size_t> (round) % states.size()]);
        restore (processor, saved);
    }
}
} // namespace

TEST (StateConcurrency, SaveAndRestoreWhileParametersChangeAndAreFlushed)
{
    const auto states = sampleStates();
    Stelvane processor;
    std::atomic<bool> stop { false };

    std::thread automation (automate, std::ref (processor), std::cref (stop), 1u);

    // The message thread's share: the tree's timer flush, and the editor closing and opening.
    std::thread messageThread ([&]
    {
        for (int size = 100; ! stop.load(); ++size)
        {
            processor.valueTreeState.copyState();
            processor.editorWidth.store (size);
            processor.editorHeight.store (size / 2);
            EXPECT_GE (processor.editorWidth.load(), 0);
        }
    });

    // A second host thread that only saves.
    std::thread saver ([&]
    {
        while (! stop.load())
            expectWellFormed (save (processor));
    });

    saveAndRestore (processor, states, 150);

    stop.store (true);
    automation.join();
    messageThread.join();
    saver.join();

    for (int p = xZoomFactor; p <= waveform; ++p)
        EXPECT_TRUE (std::isfinite (processor.getFloatKnobValue (static_cast<ParameterNames> (p))));
}

namespace
{
// Stands in for the editor: on the message thread, stores a size as its destructor does.
struct EditorClosing : juce::Timer
{
    explicit EditorClosing (Stelvane& p) : processor (p) { startTimer (1); }
    ~EditorClosing() override { stopTimer(); }
    void timerCallback() override
    {
        processor.editorWidth.store (++count);
        processor.editorHeight.store (count);
    }
    Stelvane& processor;
    int count = 0;
};
} // namespace

TEST (StateConcurrency, SaveAndRestoreAgainstTheParameterTreesOwnTimer)
{
    // The tree's own timer flushes on this thread while it runs JUCE's message loop.
    juce::ScopedJuceInitialiser_GUI messageThread;
    const auto states = sampleStates();
    Stelvane processor;
    EditorClosing editor (processor);
    std::atomic<bool> stop { false };

    std::thread automation (automate, std::ref (processor), std::cref (stop), 2u);
    std::thread host ([&]
    {
        saveAndRestore (processor, states, 100);
        // Let the timer run a little longer after the last restore.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        stop.store (true);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    juce::MessageManager::getInstance()->runDispatchLoop();

    host.join();
    automation.join();
    EXPECT_GT (editor.count, 0);
}
