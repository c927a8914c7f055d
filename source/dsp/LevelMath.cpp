#include "dsp/LevelMath.h"

#include "dsp/Float4.h"

#include <emmintrin.h>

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

namespace
{
    // Lane k of the pair of registers holds a running sum of band k.
    struct FourBandSums
    {
        __m128d lowBands = _mm_setzero_pd(), highBands = _mm_setzero_pd();

        void add (__m128 oneSampleOfEachBand) noexcept
        {
            const auto low = _mm_cvtps_pd (oneSampleOfEachBand);
            const auto high = _mm_cvtps_pd (_mm_movehl_ps (oneSampleOfEachBand, oneSampleOfEachBand));
            lowBands = _mm_add_pd (lowBands, _mm_mul_pd (low, low));
            highBands = _mm_add_pd (highBands, _mm_mul_pd (high, high));
        }

        void add (const FourBandSums& other) noexcept
        {
            lowBands = _mm_add_pd (lowBands, other.lowBands);
            highBands = _mm_add_pd (highBands, other.highBands);
        }
    };
}

// Four partial sums per band, one for each sample position modulo four, so that no addition
// waits for the one before; they are combined at the end.
std::array<double, 4> sumSquaresOfFourBands (const std::array<const float* const*, 4>& bands,
                                             int numChannels, int numSamples) noexcept
{
    std::array<FourBandSums, 4> partial;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* b0 = bands[0][channel];
        const auto* b1 = bands[1][channel];
        const auto* b2 = bands[2][channel];
        const auto* b3 = bands[3][channel];
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            // Four samples of each band in, one sample of every band per register out.
            auto s0 = _mm_loadu_ps (b0 + i), s1 = _mm_loadu_ps (b1 + i), s2 = _mm_loadu_ps (b2 + i), s3 = _mm_loadu_ps (b3 + i);
            _MM_TRANSPOSE4_PS (s0, s1, s2, s3);
            partial[0].add (s0);
            partial[1].add (s1);
            partial[2].add (s2);
            partial[3].add (s3);
        }

        for (; i < numSamples; ++i)
            partial[0].add (_mm_setr_ps (b0[i], b1[i], b2[i], b3[i]));
    }

    partial[0].add (partial[1]);
    partial[2].add (partial[3]);
    partial[0].add (partial[2]);

    std::array<double, 4> result {};
    _mm_storeu_pd (result.data(), partial[0].lowBands);
    _mm_storeu_pd (result.data() + 2, partial[0].highBands);
    return result;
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
