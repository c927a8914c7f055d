/*
 * Keeps the current preset name as a property on the parameter tree's root state; a missing
 * property reads back as an empty string.
 */
#include "presets/CurrentPreset.h"

namespace Tarnwhelm
{
juce::String getCurrentPresetName (const juce::AudioProcessorValueTreeState& parameterTree)
{
    return parameterTree.state.getProperty (currentPresetProperty).toString();
}

void setCurrentPresetName (juce::AudioProcessorValueTreeState& parameterTree,
                           const juce::String& name,
                           juce::UndoManager* undoManager)
{
    parameterTree.state.setProperty (currentPresetProperty, name, undoManager);
}
}
