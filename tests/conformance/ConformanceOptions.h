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
    /** When set, the LV2 effect's state goes to this folder after the settings, and no check runs. */
    juce::File lv2StateFolder;
    /** "<parameter id>=<value in the parameter's units>", for the saved state. */
    juce::StringArray settings;
    /** When set, the VST3 effect's state goes to this .vstpreset file, and no check runs. */
    juce::File vst3PresetFile;
    /** The effect's class ID as hosts name it (32 hex digits), for the preset file's header. */
    juce::String vst3ClassId;
    /** The oversampling choice stored in the preset file. */
    int oversampling = 1;

    /** --vst3 <bundle> --lv2 <bundle folder> [--seconds <s>] [--no-editor]
        [--save-lv2-state <folder> [--set <id>=<value>]...]
        [--save-vst3-preset <file> --class-id <32 hex digits> [--oversampling <factor>]] */
    static ConformanceOptions parse (const juce::StringArray& arguments);
};
}
