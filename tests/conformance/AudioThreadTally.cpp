/*
 * Sums the counts of each counted process call into a tally and reports that tally as one
 * pass-or-fail line, which is skipped in builds that count nothing.
 */
#include "AudioThreadTally.h"

namespace Tarnwhelm::Conformance
{
void AudioThreadTally::add (Tally& tally, const AudioThreadCounter::Counts& counts) noexcept
{
    ++tally.calls;
    tally.counts.allocations += counts.allocations;
    tally.counts.frees += counts.frees;
    tally.counts.locks += counts.locks;
}

juce::String AudioThreadTally::Tally::describe() const
{
    const auto perCall = [this] (juce::int64 count)
    {
        // Mean per call, shown with three decimals; a tally with no counted calls shows 0 instead
        // of dividing by zero, so 5 allocations over 2 calls gives 2.5.
        return juce::String (calls > 0 ? (double) count / (double) calls : 0.0, 3);
    };

    return juce::String (calls) + " calls, per call " + perCall (counts.allocations) + " allocations, "
           + perCall (counts.frees) + " frees, " + perCall (counts.locks) + " mutex locks";
}

void AudioThreadTally::check (CheckReport& report, const juce::String& name) const
{
    if (! AudioThreadCounter::isCounting())
        return;

    report.check (name + ": no allocation or lock on the audio thread after the first " + juce::String (uncountedCalls) + " process calls",
                  counted.counts.allocations == 0 && counted.counts.frees == 0 && counted.counts.locks == 0,
                  counted.describe());
}
}
