/*
 * Generates a programme that repeats every three seconds: noise in [-1, 1), then a sine sweep,
 * then silence. One frame counter is shared by all channels. fill advances it once per frame,
 * nextSample derives the section and the sweep frequency from it, and isSilent reads it to tell
 * whether the silent section is playing.
 */
#include "TestSignal.h"

#include <cmath>

namespace Tarnwhelm::Conformance
{
namespace
{
// One cycle: a second of noise, a second of sine sweep, a second of silence.
constexpr int sectionsPerCycle = 3;
}

TestSignal::TestSignal (double rate, juce::int64 seed)
    : sampleRate (rate), random (seed)
{
}

void TestSignal::fill (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto channels = buffer.getNumChannels();

    for (int i = 0; i < numSamples; ++i, ++position)
        for (int channel = 0; channel < channels; ++channel)
            buffer.setSample (channel, i, nextSample (channel));
}

bool TestSignal::isSilent() const noexcept
{
    const auto section = (position / juce::jmax ((juce::int64) 1, (juce::int64) sampleRate)) % sectionsPerCycle;
    return section == 2;
}

float TestSignal::nextSample (int channel)
{
    const auto second = (double) position / sampleRate;
    const auto section = (juce::int64) second % sectionsPerCycle;

    if (section == 0)
        return random.nextFloat() * 2.0f - 1.0f;

    if (section == 2)
        return 0.0f;

    // The phase advances only on channel 0, so channel 0 must be generated before the other
    // channels in each frame; each later channel reads the same phase shifted by its index in
    // radians.
    if (channel == 0)
    {
        // Sweeps from 20 Hz towards 20 kHz within each second; half way through a second this
        // gives 20 x 1000^0.5, about 632 Hz.
        const auto frequency = 20.0 * std::pow (1000.0, second - std::floor (second));
        phase = std::fmod (phase + juce::MathConstants<double>::twoPi * frequency / sampleRate,
                           juce::MathConstants<double>::twoPi);
    }

    return (float) std::sin (phase + channel);
}
}
