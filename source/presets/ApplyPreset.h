#pragma once

#include "presets/FactoryPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tarnwhelm
{
/** Sets every parameter from the preset and names it the current preset, all as one undo
    transaction "Load preset: <name>". Each value is a complete host gesture; bypass, solo and
    mute are switched off. */
void applyPreset (juce::AudioProcessorValueTreeState& parameterTree, const FactoryPreset& preset);
}
