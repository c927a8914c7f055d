/*
 * Keeps the one-pole coefficient in step with the sample rate and glide time, so every step moves
 * the current gain the same fraction of the way to its target; fillRamp writes one such step per
 * sample.
 */
#include "dsp/OnePoleSmoother.h"

#include <algorithm>
#include <cmath>

namespace Tarnwhelm
{
OnePoleSmoother::OnePoleSmoother() noexcept
{
    updateCoefficient();
}

void OnePoleSmoother::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateCoefficient();
}

void OnePoleSmoother::setTime (float newTimeMs) noexcept
{
    timeMs = newTimeMs;
    updateCoefficient();
}

void OnePoleSmoother::updateCoefficient() noexcept
{
    // A time of zero or less gives 1, a jump straight to the target. Example: 5 ms at 44100 Hz is
    // 220.5 samples, giving about 0.0045 per step.
    coefficient = timeMs > 0.0f ? 1.0f - std::exp (-1.0f / ((timeMs / 1000.0f) * (float) sampleRate)) : 1.0f;
}

void OnePoleSmoother::fillRamp (float target, float* ramp, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto previous = current;

        // Once a step no longer moves the value, no later step will: the rest is constant.
        if (step (target) == previous)
        {
            std::fill (ramp + i, ramp + numSamples, current);
            return;
        }

        ramp[i] = current;
    }
}
}
