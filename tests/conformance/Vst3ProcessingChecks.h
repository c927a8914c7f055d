#pragma once

#include "CheckReport.h"
#include "ConformanceOptions.h"
#include "Vst3Host.h"

namespace Tarnwhelm::Conformance
{
/** Audio through the hosted VST3: sample rates, changing block sizes, random automation,
    tails, bypass, prepare/release cycles, many instances and non-finite input. */
class Vst3ProcessingChecks
{
public:
    static constexpr int maximumBlockSize = 512;

    Vst3ProcessingChecks (Vst3Host& host, CheckReport& report, const ConformanceOptions& options);

    void run();

private:
    void runAutomatedAudio (double sampleRate);
    void checkOversizedBlock (juce::AudioPluginInstance& instance, double sampleRate);
    void checkPrepareReleaseCycles();
    void checkBypassToggling();
    void checkBypassKeepsLatency();
    void checkManyInstances();
    void checkNonFiniteRecovery();

    Vst3Host& host;
    CheckReport& report;
    const ConformanceOptions& options;
};
}
