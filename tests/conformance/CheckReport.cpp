/*
 * Writes each check result and note to standard output, and prints the run's totals at the end.
 */
#include "CheckReport.h"

#include <cstdio>

namespace Tarnwhelm::Conformance
{
bool CheckReport::check (const juce::String& name, bool outcome, const juce::String& detail)
{
    // The lock keeps lines from different threads from interleaving.
    const juce::ScopedLock lock (printLock);
    // The same lock guards the pass and fail counts, which are plain ints.
    ++(outcome ? passed : failed);
    const auto line = juce::String (outcome ? "PASS " : "FAIL ") + name
                    + (detail.isEmpty() ? juce::String() : ": " + detail);
    std::printf ("%s\n", line.toRawUTF8());
    // Flushed at once, so each line is already out if the run later crashes or hangs.
    std::fflush (stdout);
    return outcome;
}

void CheckReport::note (const juce::String& text)
{
    const juce::ScopedLock lock (printLock);
    std::printf ("     %s\n", text.toRawUTF8());
    std::fflush (stdout);
}

void CheckReport::printSummary (double seconds) const
{
    std::printf ("blocks processed: %lld\nautomation events: %lld\nstate round-trips: %lld\n"
                 "instances: %lld\nrun time: %.1f s\n%d passed, %d failed\n",
                 (long long) blocks.load(), (long long) automationEvents.load(),
                 (long long) stateRoundTrips.load(), (long long) instances.load(),
                 seconds, passed, failed);
    std::fflush (stdout);
}
}
