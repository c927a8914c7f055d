#pragma once

#include "processor/TarnwhelmProcessor.h"
#include "render/RenderOptions.h"

namespace Tarnwhelm
{
/** Applies the command line's setting sources to a processor, one after the other. */
class ParameterSettings
{
public:
    explicit ParameterSettings (TarnwhelmProcessor& processorToSet);

    /** Applies one source; on failure nothing was changed and the message names the fix. */
    juce::Result apply (const SettingSource& source);

    /** Applies the sources in order and then the processing choices, and settles the solo
        switches, leaving the processor ready for audio. Stops at the first failure. */
    juce::Result prepareForRender (const std::vector<SettingSource>& sources, const ProcessingChoices& processing);

    /** One line per parameter: ID, name, range, default and unit. */
    juce::String describeParameters() const;

    /** The factory presets' names by category. */
    static juce::String describeFactoryPresets();

private:
    juce::Result setParameter (const juce::String& assignment);
    juce::Result loadStateFile (const juce::File& file);
    juce::Result applyFactoryPreset (const juce::String& name);
    juce::Result loadPresetFile (const juce::File& file);

    TarnwhelmProcessor& processor;
};
}
