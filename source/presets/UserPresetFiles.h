#pragma once

#include <juce_core/juce_core.h>

namespace Tarnwhelm
{
/** The extension of user preset files, with its dot. */
inline constexpr const char* presetFileExtension = ".tarnwhelm";

/** "Tarnwhelm/Presets" under the user's documents folder, created (with its parents) when
    missing; a failure to create it is ignored. */
juce::File getPresetsFolder();

/** Makes getPresetsFolder use this folder in place of the user's documents folder, so tests
    never touch the real one. An empty File goes back to the documents folder. */
void setPresetsRootForTesting (const juce::File& root);

/** The plain "*.tarnwhelm" files directly inside the folder, hidden ones included, sorted by
    full path without regard to case. Empty when the folder does not exist. */
juce::Array<juce::File> findUserPresetFiles (const juce::File& folder);

/** The file name without its extension; empty for a file named just ".tarnwhelm". */
juce::String getPresetDisplayName (const juce::File& file);

/** The chosen file with whatever extension it had replaced by ".tarnwhelm". */
juce::File withPresetFileExtension (const juce::File& chosenFile);
}
