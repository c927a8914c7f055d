#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"

#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Every allocation of the test program passes through here; only those made on a thread that
// has switched counting on are counted.
namespace
{
    thread_local bool countingAllocations = false;
    thread_local int allocationCount = 0;

    void* allocateOrNull (std::size_t size) noexcept
    {
        if (countingAllocations)
            ++allocationCount;

        return std::malloc (size == 0 ? 1 : size);
    }

    void* allocate (std::size_t size)
    {
        if (auto* memory = allocateOrNull (size))
            return memory;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (countingAllocations)
            ++allocationCount;

        const auto align = std::max ((std::size_t) alignment, sizeof (void*));

        if (auto* memory = std::aligned_alloc (align, (size + align - 1) / align * align))
            return memory;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                    { return allocate (size); }
void* operator new[] (std::size_t size)                                  { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment)        { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment)      { return allocateAligned (size, alignment); }
// The non-throwing forms too, so every allocation and release pairs malloc with free.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept    { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept  { return allocateOrNull (size); }
void operator delete (void* memory, const std::nothrow_t&) noexcept      { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept    { std::free (memory); }
void operator delete (void* memory) noexcept                             { std::free (memory); }
void operator delete[] (void* memory) noexcept                           { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept                { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept              { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept           { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept         { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept    { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept  { std::free (memory); }

namespace Tarnwhelm
{
namespace
{
    /** Moves every one of the 34 parameters to a new value for block number b. */
    void changeEverything (TarnwhelmProcessor& processor, int b)
    {
        using namespace ParameterIDs;
        const auto wave = [b] (int offset, float low, float high)
        {
            return low + (high - low) * (0.5f + 0.5f * (float) std::sin (0.37 * (b + 3 * offset)));
        };

        Testing::setParameter (processor, inputGain, wave (0, -12.0f, 12.0f));
        Testing::setParameter (processor, outputGain, wave (1, -12.0f, 6.0f));
        Testing::setParameter (processor, mix, wave (2, 0.0f, 1.0f));
        Testing::setParameter (processor, bypass, b % 17 == 5 || b % 17 == 6 ? 1.0f : 0.0f);
        Testing::setParameter (processor, crossover1, wave (3, 40.0f, 1500.0f));
        Testing::setParameter (processor, crossover2, wave (4, 300.0f, 7000.0f));
        Testing::setParameter (processor, crossover3, wave (5, 1200.0f, 19000.0f));
        Testing::setParameter (processor, tilt, b % 13 == 0 ? 0.0f : wave (6, -1.0f, 1.0f));
        Testing::setParameter (processor, body, b % 13 == 0 ? 0.5f : wave (7, 0.0f, 1.0f));
        Testing::setParameter (processor, air, b % 13 == 0 ? 0.5f : wave (8, 0.0f, 1.0f));

        for (int band = 0; band < numBands; ++band)
        {
            Testing::setParameter (processor, bandDrive (band), wave (9 + band, 0.0f, 1.0f));
            Testing::setParameter (processor, bandType (band), (float) ((b / 3 + band) % 6));
            Testing::setParameter (processor, bandOutput (band), wave (13 + band, -24.0f, 24.0f));
            Testing::setParameter (processor, bandFeedback (band), wave (17 + band, 0.0f, 1.0f));
            Testing::setParameter (processor, bandSolo (band), b % 11 == band ? 1.0f : 0.0f);
            Testing::setParameter (processor, bandMute (band), b % 7 == band ? 1.0f : 0.0f);
        }
    }

    struct CallbackListener : juce::AudioProcessorParameter::Listener
    {
        explicit CallbackListener (std::function<void()> callback)  : onCall (std::move (callback)) {}

        void parameterValueChanged (int, float) override  { onCall(); }
        void parameterGestureChanged (int, bool) override {}

        std::function<void()> onCall;
    };

    juce::AudioParameterFloat makeParameter()
    {
        return { juce::ParameterID { "p", 1 }, "P", 0.0f, 1.0f, 0.0f };
    }
}

// Every parameter moves in half of the blocks; in the other half the values hold still, so that
// the paths for steady values run too (at the host rate, the split and the output stage alongside
// the band loops). Auto Gain and Delta come and go.
TEST (AudioThread, ProcessingAllocatesNothingWhileEveryParameterMovesAndHoldsStill)
{
    TarnwhelmProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int allocations = 0;

    // The counter itself must see an allocation when there is one.
    countingAllocations = true;
    delete new int (1);
    countingAllocations = false;
    ASSERT_EQ (allocationCount, 1);
    allocationCount = 0;

    for (int b = 0, changes = 0; b < 600; ++b)
    {
        if (b % 8 < 4)
            changeEverything (processor, changes++);

        if (b % 80 == 0)
            processor.setOversampling (1 << ((b / 80) % 4));

        // The listening switches on, off and both together, also across the bypasses below.
        processor.setAutoGain ((b / 50) % 2 == 1);
        processor.setDelta ((b / 35) % 3 == 1);

        const auto numSamples = 64 + (b * 97) % 449;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, 0.8f * (float) std::sin (0.05 * (b * 512 + i) + c));

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);

        // Now and then the host's own bypass, which shares the effect's delayed bypass path.
        countingAllocations = true;

        if (b % 23 == 9 || b % 23 == 10)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);

        countingAllocations = false;

        allocations += allocationCount;
        allocationCount = 0;
    }

    EXPECT_EQ (allocations, 0);
}

// Automation that switches solos on hands the band to the message thread from the audio thread.
TEST (AudioThread, AutomatedSolosAllocateNothing)
{
    TarnwhelmProcessor processor;
    std::array<juce::RangedAudioParameter*, ParameterIDs::numBands> solos {};

    for (int band = 0; band < ParameterIDs::numBands; ++band)
        solos[(size_t) band] = processor.parameters.getParameter (ParameterIDs::bandSolo (band));

    countingAllocations = true;

    for (int round = 0; round < 20; ++round)
        for (auto* solo : solos)
            solo->setValueNotifyingHost (round % 2 == 0 ? 1.0f : 0.0f);

    countingAllocations = false;
    EXPECT_EQ (allocationCount, 0);
    allocationCount = 0;
}

// The audio thread notifies parameter listeners without a lock; a listener that removes itself
// from within its call must neither block nor be called again.
TEST (AudioThread, ParameterListenerRemovesItselfDuringItsCall)
{
    auto parameter = makeParameter();
    juce::String calls;
    CallbackListener a ([&] { calls << "a"; }), c ([&] { calls << "c"; });
    CallbackListener b ([&] { calls << "b"; parameter.removeListener (&b); });

    for (auto* listener : { &a, &b, &c })
        parameter.addListener (listener);

    parameter.setValueNotifyingHost (0.25f);
    parameter.setValueNotifyingHost (0.5f);

    EXPECT_EQ (calls, "cbaca");

    for (auto* listener : { &a, &c })
        parameter.removeListener (listener);
}

// Once removeListener has returned on one thread, a call on another thread never reaches it.
TEST (AudioThread, ParameterListenerIsNotCalledOnceRemovedOnAnotherThread)
{
    auto parameter = makeParameter();
    std::atomic<int> callsSeen { 0 };
    std::atomic<bool> removed { false }, calledAfterRemoval { false }, running { true };
    CallbackListener listener ([&] { ++callsSeen; calledAfterRemoval = calledAfterRemoval || removed; });
    parameter.addListener (&listener);

    std::thread audio ([&]
    {
        for (int i = 0; running; ++i)
            parameter.sendValueChangedMessageToListeners ((float) (i % 2));
    });

    for (int round = 0; round < 200; ++round)
    {
        const auto before = callsSeen.load();

        while (callsSeen.load() == before)
            std::this_thread::yield();

        parameter.removeListener (&listener);
        removed = true;
        std::this_thread::yield();
        removed = false;
        parameter.addListener (&listener);
    }

    running = false;
    audio.join();
    parameter.removeListener (&listener);
    EXPECT_FALSE (calledAfterRemoval);
}
}
