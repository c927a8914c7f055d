#pragma once

#include "CheckReport.h"
#include "ConformanceOptions.h"
#include "Lv2Host.h"

#include "processor/TarnwhelmProcessor.h"

namespace Tarnwhelm::Conformance
{
/** The LV2 bundle through lilv: its ports and parameters, its state through the state extension,
    and audio at every sample rate with parameter changes inside each run call. */
class Lv2Checks
{
public:
    static constexpr int maximumBlockSize = 512;

    Lv2Checks (CheckReport& report, const ConformanceOptions& options);

    void run();

private:
    void checkDescription();
    void checkScalePoints (const std::vector<Lv2Parameter>& parameters);
    void checkValueTypesAndUnits (const std::vector<Lv2Parameter>& parameters);
    void checkNoEmptyLinks();
    void checkAnnouncedValues();
    juce::StringArray findWrongAnnouncements (const std::vector<std::optional<float>>& announced,
                                              const std::vector<Lv2Parameter>& parameters,
                                              const std::vector<Lv2ParameterChange>& expected);
    void checkState();
    void checkCorruptStateIgnored (Lv2Host& host);
    void checkDisabledKeepsLatency (const Lv2State& layout);
    juce::StringArray findUnsavedSettings (const Lv2State& state, const std::vector<Lv2Parameter>& parameters,
                                           const std::vector<Lv2ParameterChange>& sent);
    void runAutomatedAudio (double sampleRate);
    /** The value the effect keeps when a host sends this one: snapped to the parameter's steps. */
    float asStored (const Lv2Parameter& parameter, float value);
    /** The effect's default of the parameter the URI names, in real-world units. */
    float expectedDefault (const juce::String& parameterUri);

    CheckReport& report;
    const ConformanceOptions& options;
    TarnwhelmProcessor reference;
};
}
