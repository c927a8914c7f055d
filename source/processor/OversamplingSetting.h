#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>

namespace Tarnwhelm
{
/** The oversampling choice lives on the state's root beside the current preset's name: it is
    not a host parameter, and a state without it means Off. */
inline const juce::Identifier oversamplingProperty { "oversampling" };

/** The factors in the order the editor lists them; the first, 1, is Off. */
inline constexpr std::array<int, 4> oversamplingFactors { 1, 2, 4, 8 };

/** "Off", "2x", "4x", "8x". */
juce::String oversamplingChoiceName (int factor);

/** The factor a stored value names: a missing value is Off, anything but 1, 2, 4 or 8 none. */
std::optional<int> readOversamplingFactor (const juce::var& stored);
}
