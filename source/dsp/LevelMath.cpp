#include "dsp/LevelMath.h"

#include <algorithm>
#include <cmath>

namespace Tarnwhelm
{
float computeRmsDb (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return -60.0f;

    float sumOfSquares = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        sumOfSquares += samples[i] * samples[i];

    const auto rms = std::sqrt (sumOfSquares / (float) numSamples);

    if (rms < 1.0e-5f)
        return -60.0f;

    if (! (rms > 0.0f))
        return -100.0f;

    return std::max (20.0f * std::log10 (rms), -100.0f);
}

float computePeak (const float* const* channels, int numChannels, int numSamples) noexcept
{
    float peak = 0.0f;

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            peak = std::max (peak, std::abs (channels[channel][i]));

    return peak;
}
}
