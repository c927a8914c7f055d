#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace Tarnwhelm
{
/** The Auto Gain switch lives on the state's root like the oversampling choice: not a host
    parameter, kept with the project but not with presets. Stored only while on, so a state
    with it off is the same as one from before it existed. */
inline const juce::Identifier autoGainProperty { "autoGain" };

/** The switch a stored value names: a missing value is off, "1" on, "0" off, anything else none. */
std::optional<bool> readAutoGain (const juce::var& stored);

/** What the root holds for the switch: 1 while on, nothing while off. */
juce::var storedAutoGain (bool on);
}
