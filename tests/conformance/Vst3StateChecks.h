#pragma once

#include "CheckReport.h"
#include "Vst3Host.h"

namespace Tarnwhelm::Conformance
{
/** State through the hosted VST3: round trips, factory preset states, restoring into a fresh
    instance, and state and parameter calls from other threads while audio runs. */
class Vst3StateChecks
{
public:
    Vst3StateChecks (Vst3Host& host, CheckReport& report);

    void run();

private:
    void checkSaveAfterRestore();
    void checkFactoryPresetStates();
    void checkFreshInstanceSoundsTheSame();
    void checkConcurrentStateAndParameters();
    std::unique_ptr<juce::AudioPluginInstance> createInstance();

    Vst3Host& host;
    CheckReport& report;
};
}
