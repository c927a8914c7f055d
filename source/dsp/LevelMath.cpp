#include "dsp/LevelMath.h"

#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Tarnwhelm
{
namespace
{
    float rmsDbOfSum (float sumOfSquares, int numSamples) noexcept
    {
        const auto rms = std::sqrt (sumOfSquares / (float) numSamples);

        if (rms < 1.0e-5f)
            return -60.0f;

        if (! (rms > 0.0f))
            return -100.0f;

        return std::max (20.0f * std::log10 (rms), -100.0f);
    }
}

// The sum runs in sample order: the level of a block is the same whichever way it is asked for.
float computeRmsDb (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return -60.0f;

    float sumOfSquares = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        sumOfSquares += samples[i] * samples[i];

    return rmsDbOfSum (sumOfSquares, numSamples);
}

// Each sum is a chain of dependent additions, which leaves room beside it: the other channel's
// chain and the peak run in the same loop for free. The squares are added in sample order.
StereoLevels measureStereo (const float* left, const float* right, int numSamples) noexcept
{
    if (numSamples <= 0 || (isSilent (left, numSamples) && isSilent (right, numSamples)))
        return { { -60.0f, -60.0f }, 0.0f };

    float leftSum = 0.0f, rightSum = 0.0f, peak = 0.0f;
    auto peak4 = broadcast (0.0f);
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto l = loadFloat4 (left + i), r = loadFloat4 (right + i);
        peak4 = max4 (peak4, max4 (abs4 (l), abs4 (r)));
        const auto leftSquares = l * l, rightSquares = r * r;

        for (int lane = 0; lane < 4; ++lane)
        {
            leftSum += leftSquares[lane];
            rightSum += rightSquares[lane];
        }
    }

    for (; i < numSamples; ++i)
    {
        leftSum += left[i] * left[i];
        rightSum += right[i] * right[i];
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
    }

    return { { rmsDbOfSum (leftSum, numSamples), rmsDbOfSum (rightSum, numSamples) },
             std::max ({ peak, peak4[0], peak4[1], peak4[2], peak4[3] }) };
}

// A maximum does not depend on the order it is taken in, so four lanes give the plain result.
float computePeak (const float* const* channels, int numChannels, int numSamples) noexcept
{
    auto peak4 = broadcast (0.0f);
    float peak = 0.0f;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = channels[channel];
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
            peak4 = max4 (peak4, abs4 (loadFloat4 (samples + i)));

        for (; i < numSamples; ++i)
            peak = std::max (peak, std::abs (samples[i]));
    }

    return std::max ({ peak, peak4[0], peak4[1], peak4[2], peak4[3] });
}

// Looks at a few dozen samples at a time, so a sounding block is told apart at once.
bool isSilent (const float* samples, int numSamples) noexcept
{
    constexpr int chunk = 64;
    constexpr std::uint32_t magnitudeBits = 0x7fffffffu;

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto end = std::min (start + chunk, numSamples);
        std::uint32_t bits = 0;

        for (int i = start; i < end; ++i)
        {
            std::uint32_t sampleBits;
            std::memcpy (&sampleBits, samples + i, sizeof (sampleBits));
            bits |= sampleBits & magnitudeBits;
        }

        if (bits != 0)
            return false;
    }

    return true;
}
}
