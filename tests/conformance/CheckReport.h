#pragma once

#include <juce_core/juce_core.h>

#include <atomic>


namespace Tarnwhelm::Conformance
{
/** Prints one line per check and keeps the totals a run ends with. */
class CheckReport
{
public:
    /** Prints "PASS name" or "FAIL name: detail" and counts it; returns the outcome. */
    bool check (const juce::String& name, bool passed, const juce::String& detail = {});

    void note (const juce::String& text);

    void addBlocks (juce::int64 count) noexcept        { blocks += count; }
    void addAutomationEvents (juce::int64 count) noexcept  { automationEvents += count; }
    void addStateRoundTrips (juce::int64 count) noexcept   { stateRoundTrips += count; }
    void addInstances (juce::int64 count) noexcept     { instances += count; }

    int getFailures() const noexcept  { return failed; }

    /** The totals and "N passed, N failed". */
    void printSummary (double seconds) const;

private:
    juce::CriticalSection printLock;
    int passed = 0;
    int failed = 0;
    std::atomic<juce::int64> blocks { 0 }, automationEvents { 0 }, stateRoundTrips { 0 }, instances { 0 };
};
}
