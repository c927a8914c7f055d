#pragma once

#include <cmath>

namespace Tarnwhelm
{
/** The gain factor of a level in dB, 10^(dB/20). */
inline float decibelsToGain (float decibels) noexcept
{
    return std::pow (10.0f, decibels / 20.0f);
}

/** Block RMS in dB: -60 for silence (and empty blocks), -100 for a not-a-number block,
    otherwise the true level down to -100 dB. */
float computeRmsDb (const float* samples, int numSamples) noexcept;

/** Largest absolute sample over the first numChannels channels. */
float computePeak (const float* const* channels, int numChannels, int numSamples) noexcept;
}
