#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tarnwhelm::Conformance
{
/** Sets every one of the effect's parameters to a random value, as an automating host does.
    Switches are mostly off, so that bypass, solo and mute do not silence most of a run. */
class RandomAutomation
{
public:
    static constexpr int numParameters = 34;

    explicit RandomAutomation (juce::int64 seed)  : random (seed) {}

    /** The normalised value for the parameter at this host index. */
    float nextValue (int index);

    /** Writes a new value into each of the first 34 parameters; returns the number written. */
    int automate (juce::AudioProcessor& processor);

    static bool isSwitch (int index);

private:
    juce::Random random;
};
}
