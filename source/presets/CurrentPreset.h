#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tarnwhelm
{
/** The property on the root of the parameter tree naming the preset last applied. */
inline const juce::Identifier currentPresetProperty { "currentPreset" };

/** The current preset name; empty when none is set. */
juce::String getCurrentPresetName (const juce::AudioProcessorValueTreeState& parameterTree);

/** Sets the current preset name, recorded for undo only when an undo manager is given. */
void setCurrentPresetName (juce::AudioProcessorValueTreeState& parameterTree,
                           const juce::String& name,
                           juce::UndoManager* undoManager);
}
