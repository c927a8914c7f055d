#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Tarnwhelm::Conformance
{
/** A repeating programme of loud noise, a swept sine and silence, so that every run covers
    full-scale input as well as decaying tails. Samples stay within ±1. */
class TestSignal
{
public:
    explicit TestSignal (double sampleRate, juce::int64 seed = 1);

    /** Writes the next numSamples samples into the first channels of the buffer. */
    void fill (juce::AudioBuffer<float>& buffer, int numSamples);

    /** True while the programme is in its silent section (the effect's tails decay). */
    bool isSilent() const noexcept;

private:
    float nextSample (int channel);

    double sampleRate;
    juce::Random random;
    juce::int64 position = 0;
    double phase = 0.0;
};
}
