#pragma once

#include "ConformanceOptions.h"

#include <juce_core/juce_core.h>

namespace Tarnwhelm::Conformance
{
/** A .vstpreset file as hosts read them: the header with the effect's class ID (32 hex digits),
    the component state, and the chunk list that finds it. */
juce::MemoryBlock makeVst3PresetFile (const juce::String& classId, const juce::MemoryBlock& componentState);

/** Saves the VST3 effect's default state with the options' oversampling choice as a .vstpreset
    file, for third-party hosts to load; returns the exit code (0 when saved). */
int saveVst3PresetFile (const ConformanceOptions& options);
}
