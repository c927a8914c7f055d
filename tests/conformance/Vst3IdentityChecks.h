#pragma once

#include "CheckReport.h"
#include "Vst3Host.h"
#include "processor/TarnwhelmProcessor.h"

namespace Tarnwhelm::Conformance
{
/** Identity, buses, parameters and their texts, latency and tail of the hosted VST3. */
class Vst3IdentityChecks
{
public:
    Vst3IdentityChecks (Vst3Host& host, CheckReport& report);

    void run();

private:
    void checkDescription();
    void checkBusLayouts (juce::AudioPluginInstance& instance);
    void checkParameterList (juce::AudioPluginInstance& instance);
    void checkTextRoundTrips (juce::AudioPluginInstance& instance);
    juce::String findTextRoundTripError (juce::AudioProcessorParameter& parameter, int index);
    /** The real-world value a normalised value lands on, through the effect's own range. */
    float realValue (int index, float normalised) const;

    Vst3Host& host;
    CheckReport& report;
    TarnwhelmProcessor reference;
};
}
