#pragma once

#include "AudioThreadCounter.h"
#include "CheckReport.h"

namespace Tarnwhelm::Conformance
{
/** The allocations and locks of one instance's process calls, counted once the first calls, in
    which a format wrapper may still set itself up, are past. */
class AudioThreadTally
{
public:
    static constexpr int uncountedCalls = 16;

    /** Makes one process call, counting what it does on this thread. */
    template <typename ProcessCall>
    void count (ProcessCall&& processCall)
    {
        if (calls++ < uncountedCalls)
        {
            processCall();
            return;
        }

        AudioThreadCounter counter;
        processCall();
        add (counted, counter.getCounts());
    }

    /** Fails when any counted call allocated, freed memory or locked a mutex. */
    void check (CheckReport& report, const juce::String& name) const;

private:
    struct Tally
    {
        juce::int64 calls = 0;
        AudioThreadCounter::Counts counts;

        juce::String describe() const;
    };

    static void add (Tally& tally, const AudioThreadCounter::Counts& counts) noexcept;

    juce::int64 calls = 0;
    Tally counted;
};
}
