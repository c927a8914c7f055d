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

    /** Makes one process call, counting what it does on this thread. Calls in which automation
        switches a band's solo on are counted apart: the effect hands the solo rule to its message
        thread there by posting a message, which takes a lock and may allocate. */
    template <typename ProcessCall>
    void count (bool switchesSoloOn, ProcessCall&& processCall)
    {
        if (calls++ < uncountedCalls)
        {
            processCall();
            return;
        }

        AudioThreadCounter counter;
        processCall();
        add (switchesSoloOn ? soloOn : other, counter.getCounts());
    }

    /** Fails when any counted call without a solo switching on allocated or freed memory; notes
        the locks per call and what the calls switching a solo on did. */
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
    Tally other, soloOn;
};
}
