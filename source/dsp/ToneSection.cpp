#include "dsp/ToneSection.h"

#include "dsp/LevelMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Tarnwhelm
{
namespace
{
    using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

    // Snaps state values too small to matter to zero, as JUCE's filters do after each block, so
    // that a decaying tail never turns into denormals.
    Float4 snapToZero (Float4 v) noexcept
    {
        const auto threshold = broadcast (1.0e-8f);
        return ((v < -threshold) | (v > threshold)) ? v : Float4 {};
    }
}

void ToneSection::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    coefficientsDirty = true;
    updateCoefficients();
    reset();
}

void ToneSection::reset() noexcept
{
    processedSinceReset = false;
    states = {};
}

void ToneSection::setValues (float newTilt, float newBody, float newAir) noexcept
{
    if (newTilt == tilt && newBody == body && newAir == air)
        return;

    tilt = newTilt;
    body = newBody;
    air = newAir;

    if (isNeutral())
        reset();

    coefficientsDirty = true;
}

// Normalised by a0 exactly as juce::dsp::IIR::Coefficients stores a design.
void ToneSection::setStage (int stage, const std::array<float, 6>& design) noexcept
{
    const auto a0 = design[3];
    const auto a0Inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;

    coefficients.b0[stage] = design[0] * a0Inverse;
    coefficients.b1[stage] = design[1] * a0Inverse;
    coefficients.b2[stage] = design[2] * a0Inverse;
    coefficients.a1[stage] = design[4] * a0Inverse;
    coefficients.a2[stage] = design[5] * a0Inverse;
}

void ToneSection::updateCoefficients() noexcept
{
    coefficientsDirty = false;

    const auto limit = [this] (float frequency) { return std::min (frequency, (float) (0.49 * sampleRate)); };

    setStage (0, ArrayCoefficients::makeLowShelf (sampleRate, limit (200.0f), 0.7071f, decibelsToGain (-6.0f * tilt)));
    setStage (1, ArrayCoefficients::makeHighShelf (sampleRate, limit (2000.0f), 0.7071f, decibelsToGain (6.0f * tilt)));
    setStage (2, ArrayCoefficients::makePeakFilter (sampleRate, limit (300.0f), 1.0f, decibelsToGain (12.0f * (body - 0.5f))));
    setStage (3, ArrayCoefficients::makeHighShelf (sampleRate, limit (8000.0f), 0.7071f, decibelsToGain (12.0f * (air - 0.5f))));
}

void ToneSection::process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (isNeutral())
        return;

    if (coefficientsDirty)
        updateCoefficients();

    auto* const* channels = buffer.getArrayOfWritePointers();
    processedSinceReset = true;

    if (numChannels >= 2)
        processCascade<2> (channels, numSamples);
    else
        processCascade<1> (channels, numSamples);

    for (auto& state : states)
    {
        state.s1 = snapToZero (state.s1);
        state.s2 = snapToZero (state.s2);
    }
}

template <int numChannels>
void ToneSection::processCascade (float* const* channels, int numSamples) noexcept
{
    constexpr int fill = numStages - 1;

    // Local copies, so that no store to a sample can alias them and they stay in registers.
    const auto c = coefficients;
    auto local = states;

    const auto run = [&] (auto onlyActiveStages, int from, int to)
    {
        for (int t = from; t < to; ++t)
            for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
                step<decltype (onlyActiveStages)::value> (c, local[channel], channels[channel], t, numSamples);
    };

    run (std::true_type {}, 0, fill);
    run (std::false_type {}, fill, numSamples);
    run (std::true_type {}, std::max (fill, numSamples), numSamples + fill);

    for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
        states[channel] = local[channel];
}

// Step t feeds sample t into the first filter and takes sample t - 3 out of the last. In the
// first and last three steps of a block, the filters without a sample of this block keep their state.
template <bool onlyActiveStages>
void ToneSection::step (const Coefficients& c, State& state, float* samples, int t, int numSamples) noexcept
{
    const auto input = onlyActiveStages && t >= numSamples ? 0.0f : samples[t];
    const Float4 x { input, state.output[0], state.output[1], state.output[2] };

    const auto output = (c.b0 * x) + state.s1;
    auto s1 = (c.b1 * x) - (c.a1 * output) + state.s2;
    auto s2 = (c.b2 * x) - (c.a2 * output);

    if constexpr (onlyActiveStages)
    {
        // Filter s has a sample of this block at step t when 0 <= t - s < numSamples.
        const Int4 stage { 0, 1, 2, 3 };
        const auto active = (stage <= t) & (stage > t - numSamples);
        s1 = active ? s1 : state.s1;
        s2 = active ? s2 : state.s2;
    }

    state.s1 = s1;
    state.s2 = s2;
    state.output = output;

    if (! onlyActiveStages || (t >= numStages - 1 && t < numSamples + numStages - 1))
        samples[t - (numStages - 1)] = output[numStages - 1];
}
}
