#pragma once

#include <juce_core/juce_core.h>

namespace Tarnwhelm::Conformance
{
/** What to test and for how long, from the command line. */
struct ConformanceOptions
{
    juce::File vst3Bundle;
    juce::File lv2Bundle;
    /** Seconds of automated audio per sample rate and format. */
    double secondsPerRate = 60.0;
    bool withEditor = true;

    /** --vst3 <bundle> --lv2 <bundle folder> [--seconds <s>] [--no-editor] */
    static ConformanceOptions parse (const juce::StringArray& arguments);
};
}
