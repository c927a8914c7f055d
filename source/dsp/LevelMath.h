#pragma once

#include <array>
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

/** The levels of a stereo block. */
struct StereoLevels
{
    std::array<float, 2> rmsDb;
    float peak;
};

/** computeRmsDb of each channel and computePeak over both in one pass, each value exactly what
    those give alone. */
StereoLevels measureStereo (const float* left, const float* right, int numSamples) noexcept;

/** Largest absolute sample over the first numChannels channels; not-a-number samples are passed over. */
float computePeak (const float* const* channels, int numChannels, int numSamples) noexcept;

/** True when every sample is zero (of either sign). */
bool isSilent (const float* samples, int numSamples) noexcept;
}
