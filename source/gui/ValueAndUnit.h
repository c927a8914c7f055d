#pragma once

#include <juce_core/juce_core.h>

namespace Tarnwhelm
{
/** A parameter text split into its number and its unit: "12.5 dB" gives "12.5" and "dB",
    "50%" gives "50" and "%", a single word stays whole with an empty unit. */
struct ValueAndUnit
{
    juce::String value;
    juce::String unit;

    static ValueAndUnit fromText (const juce::String& text);
};
}
