#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tarnwhelm
{
/** The 34 parameters in host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** Reads a crossover text such as "250", "250 Hz", "5.0 kHz" or "5k" as Hz. */
float crossoverValueFromText (const juce::String& text);
}
