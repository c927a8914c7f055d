#pragma once

#include "CheckReport.h"
#include "ConformanceOptions.h"
#include "processor/TarnwhelmProcessor.h"

namespace Tarnwhelm::Conformance
{
/** The LV2 bundle through lilv: its ports and parameters, and audio at every sample rate with
    parameter changes inside each run call. */
class Lv2Checks
{
public:
    static constexpr int maximumBlockSize = 512;

    Lv2Checks (CheckReport& report, const ConformanceOptions& options);

    void run();

private:
    void checkDescription();
    void runAutomatedAudio (double sampleRate);
    /** The effect's default of the parameter the URI names, in real-world units. */
    float expectedDefault (const juce::String& parameterUri);

    CheckReport& report;
    const ConformanceOptions& options;
    TarnwhelmProcessor reference;
};
}
