#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tarnwhelm
{
/** The 34 parameters in host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The parameters' value-to-text forms: "-3.5 dB", "12%", "199 Hz", "12.3 kHz" (Hz below 1 kHz). */
juce::String decibelText (float value);
juce::String percentText (float value);
juce::String hertzText (float value);
juce::String kilohertzText (float value);

/** Reads a crossover text such as "250", "250 Hz", "5.0 kHz" or "5k" as Hz. */
float crossoverValueFromText (const juce::String& text);
}
