#pragma once

#include "dsp/Float4.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace Tarnwhelm
{
/** Tilt, body and air on the wet sum. Skipped entirely while all three are neutral.

    Four second-order filters in a row (low shelf, high shelf, body peak, air shelf), each in the
    transposed direct form II of juce::dsp::IIR::Filter with the same arithmetic step for step.
    One register lane per filter: lane s works on the sample that left filter s - 1 one step
    earlier, so the four filters of a channel run in one instruction stream. */
class ToneSection
{
public:
    static constexpr int numStages = 4;

    void prepare (double newSampleRate);
    void reset() noexcept;

    /** Stores new values; returning to the neutral setting clears the filters' state. */
    void setValues (float newTilt, float newBody, float newAir) noexcept;

    /** Filters the first channels (at most two) of the block in place, unless neutral. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    /** Recomputes the coefficients; the filters' state stays and nothing is allocated. */
    void updateCoefficients() noexcept;

    bool isNeutral() const noexcept  { return tilt == 0.0f && body == 0.5f && air == 0.5f; }

    /** True when silence in gives silence out: neutral, or not run since the last reset. */
    bool isQuiet() const noexcept  { return isNeutral() || ! processedSinceReset; }

private:
    /** One coefficient of all four filters, lane s for filter s, normalised by a0. */
    struct Coefficients
    {
        Float4 b0, b1, b2, a1, a2;
    };

    /** The two state values of each of the four filters of one channel. */
    struct State
    {
        Float4 s1 {}, s2 {};
        Float4 output {};
    };

    void setStage (int stage, const std::array<float, 6>& design) noexcept;

    template <bool onlyActiveStages>
    static void step (const Coefficients& c, State& state, float* samples, int t, int numSamples) noexcept;

    template <int numChannels>
    void processCascade (float* const* channels, int numSamples) noexcept;

    Coefficients coefficients {};
    std::array<State, 2> states {};
    double sampleRate = 44100.0;
    float tilt = 0.0f;
    float body = 0.5f;
    float air = 0.5f;
    bool coefficientsDirty = true;
    bool processedSinceReset = false;
};
}
