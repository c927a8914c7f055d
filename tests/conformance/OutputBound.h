#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Tarnwhelm::Conformance
{
/** The largest output the signal path can produce from input within ±1.

    Input gain at most +24 dB (x15.85). Dry path: the crossover's allpass sum and the 5 Hz
    high-pass, whose impulse responses sum to well under 8 in absolute value: at most 127.
    Wet path: four bands limited to ±4 each (16), then four tone biquads of at most +6 dB
    (x2) each, allowing x4 each for their transient overshoot: at most 4096. The mix is a
    convex blend of the two, and the output gain at most +24 dB: 4096 x 15.85. A path that
    blows up goes far beyond this long before it turns non-finite. */
struct OutputBound
{
    static constexpr float limit = 65000.0f;

    /** The empty text when every sample is finite and within the limit; otherwise what and where. */
    static juce::String findViolation (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

    /** Largest absolute sample of the first channels. */
    static float peak (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
};
}
