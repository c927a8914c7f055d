/*
 * Turns oversampling factors into menu names and reads a factor from the value stored on the
 * state's root, accepting only the listed factors.
 */
#include "processor/OversamplingSetting.h"

#include <algorithm>

namespace Tarnwhelm
{
juce::String oversamplingChoiceName (int factor)
{
    // For example, 1 gives "Off" and 4 gives "4x".
    return factor == 1 ? juce::String ("Off") : juce::String (factor) + "x";
}

std::optional<int> readOversamplingFactor (const juce::var& stored)
{
    if (stored.isVoid())
        return 1;

    const auto text = stored.toString().trim();

    // Only a single digit passes, so "16", "-2" or "2.0" give nullopt before any number is read.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 1)
        return std::nullopt;

    const auto factor = text.getIntValue();

    // A single digit that isn't listed, such as 3 or 0, gives nullopt too.
    if (std::find (oversamplingFactors.begin(), oversamplingFactors.end(), factor) == oversamplingFactors.end())
        return std::nullopt;

    return factor;
}
}
