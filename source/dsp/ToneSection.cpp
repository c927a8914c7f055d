/*
 * Keeps the tone filters' settings, coefficients and state between blocks. setValues marks the
 * coefficients stale, startBlock recomputes them if needed and copies coefficients and state into
 * the caller's Cascade, and endBlock copies the state back with tiny values flushed to zero.
 * endBlock overwrites the stored state with whatever the cascade holds, so it belongs after a
 * startBlock that returned true on that cascade.
 */
#include "dsp/ToneSection.h"

#include "dsp/LevelMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace Tarnwhelm
{
namespace
{
    using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

    // Snaps state values too small to matter to zero, as JUCE's filters do after each block, so
    // that a decaying tail never turns into denormals.
    Float4 snapToZero (Float4 v) noexcept
    {
        // Per lane, values within 1e-8 of zero become exactly zero: 5e-9 turns into 0, while -2e-8
        // is kept.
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

    // Clearing on the way back to neutral means a later non-neutral setting starts from silence
    // instead of an old tail.
    if (isNeutral())
        reset();

    coefficientsDirty = true;
}

// Normalised by a0 exactly as juce::dsp::IIR::Coefficients stores a design.
void ToneSection::setStage (int stage, const std::array<float, 6>& design) noexcept
{
    const auto a0 = design[3];
    // A zero a0 gives all-zero coefficients instead of dividing by zero.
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

    // Every corner is kept below 0.49 of the sample rate: at 16000 Hz the limit is 7840 Hz, so the
    // 8000 Hz air shelf moves down to 7840 Hz.
    const auto limit = [this] (float frequency) { return std::min (frequency, (float) (0.49 * sampleRate)); };

    // Tilt cuts the low shelf as much as it raises the high shelf, 6 dB per unit: tilt 1 gives -6
    // dB below 200 Hz and +6 dB above 2000 Hz.
    setStage (0, ArrayCoefficients::makeLowShelf (sampleRate, limit (200.0f), 0.7071f, decibelsToGain (-6.0f * tilt)));
    setStage (1, ArrayCoefficients::makeHighShelf (sampleRate, limit (2000.0f), 0.7071f, decibelsToGain (6.0f * tilt)));
    setStage (2, ArrayCoefficients::makePeakFilter (sampleRate, limit (300.0f), 1.0f, decibelsToGain (12.0f * (body - 0.5f))));
    setStage (3, ArrayCoefficients::makeHighShelf (sampleRate, limit (8000.0f), 0.7071f, decibelsToGain (12.0f * (air - 0.5f))));
}

bool ToneSection::startBlock (Cascade& cascade) noexcept
{
    if (isNeutral())
        return false;

    if (coefficientsDirty)
        updateCoefficients();

    processedSinceReset = true;
    cascade.c = coefficients;
    cascade.states = states;
    return true;
}

void ToneSection::endBlock (const Cascade& cascade) noexcept
{
    for (size_t channel = 0; channel < states.size(); ++channel)
    {
        states[channel].s1 = snapToZero (cascade.states[channel].s1);
        states[channel].s2 = snapToZero (cascade.states[channel].s2);
        // output is copied without snapping, since it holds the stage outputs the next block feeds
        // into filters 1 to 3.
        states[channel].output = cascade.states[channel].output;
    }
}
}
