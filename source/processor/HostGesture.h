#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tarnwhelm
{
/** A change the program makes is one complete host gesture (begin, set and notify, end), so the
    host records and automates it like a change by hand. */
inline void setAsHostGesture (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
}
