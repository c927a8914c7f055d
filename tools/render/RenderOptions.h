#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace Tarnwhelm
{
/** One way of setting parameters, applied in command-line order so later ones win. */
struct SettingSource
{
    enum class Kind { factoryPreset, presetFile, stateFile, parameterValue };

    Kind kind;
    juce::String value;
};

/** How the effect runs, set after the settings. */
struct ProcessingChoices
{
    /** 1, 2, 4 or 8; unset keeps what the settings (a state block) give, else Off. */
    std::optional<int> oversampling;
    /** On when asked for; else what the settings (a state block) give, else off. */
    bool autoGain = false;
    bool delta = false;
};

/** What one call of tarnwhelm-render asks for. */
struct RenderOptions
{
    enum class Mode { render, batch, demo, listPresets, listParameters, help };

    Mode mode = Mode::render;
    juce::File input;
    juce::File output;
    /** The batch form: files and folders rendered into outputFolder. */
    juce::Array<juce::File> inputs;
    juce::File outputFolder;
    /** "wav", "flac", "aiff" or "ogg"; empty keeps each input's own format where it is written. */
    juce::String format;
    /** Factory presets each input goes through, each into its own folder; their place among
        the settings is presetPosition. */
    juce::StringArray presets;
    std::optional<size_t> presetPosition;
    int jobs = juce::SystemStats::getNumCpus();
    bool dryRun = false;
    juce::File plot;
    int blockSize = 512;
    bool force = false;
    bool quiet = false;
    ProcessingChoices processing;
    std::vector<SettingSource> settings;
};

/** Reads the arguments (without the program name). The error text names the problem and the fix. */
juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options);

/** The usage text printed by --help. */
juce::String renderUsage();
}
