/*
 * Turns the Auto Gain switch into the value stored on the state's root and back, with missing
 * meaning off and unreadable text giving no answer.
 */
#include "processor/AutoGainSetting.h"

namespace Tarnwhelm
{
// Compares trimmed text, so a stored 1 or " 1 " reads as on, while "true" or "2" give nullopt.
std::optional<bool> readAutoGain (const juce::var& stored)
{
    if (stored.isVoid())
        return false;

    const auto text = stored.toString().trim();

    if (text == "1" || text == "0")
        return text == "1";

    return std::nullopt;
}

juce::var storedAutoGain (bool on)
{
    return on ? juce::var (1) : juce::var();
}
}
