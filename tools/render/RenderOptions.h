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

/** What one call of tarnwhelm-render asks for. */
struct RenderOptions
{
    enum class Mode { render, demo, listPresets, listParameters, help };

    Mode mode = Mode::render;
    juce::File input;
    juce::File output;
    juce::File plot;
    int blockSize = 512;
    bool force = false;
    bool quiet = false;
    /** 1, 2, 4 or 8; unset keeps what the settings (a state block) give, else Off. */
    std::optional<int> oversampling;
    std::vector<SettingSource> settings;
};

/** Reads the arguments (without the program name). The error text names the problem and the fix. */
juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options);

/** The usage text printed by --help. */
juce::String renderUsage();
}
