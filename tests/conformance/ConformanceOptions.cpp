/*
 * Turns the argument list into options in a single pass; a repeated flag overwrites its earlier
 * value, except --set, which collects every value.
 */
#include "ConformanceOptions.h"

namespace Tarnwhelm::Conformance
{
ConformanceOptions ConformanceOptions::parse (const juce::StringArray& arguments)
{
    ConformanceOptions options;

    for (int i = 0; i < arguments.size(); ++i)
    {
        // A flag that needs a value but comes last is not taken as such; it and any unknown
        // argument are ignored.
        const auto hasValue = i + 1 < arguments.size();

        if (arguments[i] == "--vst3" && hasValue)
            options.vst3Bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]);
        else if (arguments[i] == "--lv2" && hasValue)
            options.lv2Bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]);
        else if (arguments[i] == "--seconds" && hasValue)
            options.secondsPerRate = arguments[++i].getDoubleValue();
        else if (arguments[i] == "--save-lv2-state" && hasValue)
            options.lv2StateFolder = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]);
        else if (arguments[i] == "--save-vst3-preset" && hasValue)
            options.vst3PresetFile = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]);
        else if (arguments[i] == "--class-id" && hasValue)
            options.vst3ClassId = arguments[++i];
        else if (arguments[i] == "--oversampling" && hasValue)
            options.oversampling = arguments[++i].getIntValue();
        else if (arguments[i] == "--set" && hasValue)
            options.settings.add (arguments[++i]);
        else if (arguments[i] == "--no-editor")
            options.withEditor = false;
    }

    return options;
}
}
