#pragma once

#include "render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace Tarnwhelm
{
/** One file of the batch form: an input through its settings into an output. */
struct BatchJob
{
    juce::File input;
    juce::File output;
    std::vector<SettingSource> settings;
    /** The output exists and --force was not given. */
    bool skip = false;
};

/** The batch form's inputs expanded into jobs: folders searched through their subfolders (never
    inside the output folder), each input once per preset, each output at the input's path
    relative to where it was found. Every usage error is found here, before anything is written. */
class BatchPlan
{
public:
    /** Fails for a missing input, settings that do not apply, nothing to render, and outputs
        that would land on one path (also when the paths differ only in letter case) or on an input. */
    juce::Result build (const RenderOptions& options);

    const std::vector<BatchJob>& getJobs() const  { return jobs; }

private:
    struct Source
    {
        juce::File file;
        juce::String relativePath;
    };

    juce::Result findSources (const RenderOptions& options, std::vector<Source>& sources) const;
    std::vector<std::pair<juce::String, std::vector<SettingSource>>> settingVariants (const RenderOptions& options) const;
    juce::File outputFor (const RenderOptions& options, const Source& source, const juce::String& presetFolder) const;
    juce::Result checkOutputsAreDistinct() const;

    juce::AudioFormatManager formats;
    std::vector<BatchJob> jobs;
};
}
