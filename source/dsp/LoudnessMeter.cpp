#include "dsp/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Tarnwhelm
{
namespace
{
    // One sample through a biquad in transposed direct form II; s1 and s2 are its memory.
    double filter (const LoudnessMeter::Biquad& c, double x, double& s1, double& s2) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }
}

// The analog filters behind the published 48 kHz coefficients, brought to any rate by the
// bilinear transform; at 48 kHz they give those coefficients back.
std::array<LoudnessMeter::Biquad, 2> LoudnessMeter::kWeighting (double sampleRate) noexcept
{
    constexpr double pi = 3.14159265358979323846;

    constexpr double shelfFrequency = 1681.974450955533, shelfGainDb = 3.999843853973347, shelfQ = 0.7071752369554196;
    const auto k = std::tan (pi * shelfFrequency / sampleRate);
    const auto highGain = std::pow (10.0, shelfGainDb / 20.0);
    const auto bandGain = std::pow (highGain, 0.4996667741545416);
    const auto shelfNorm = 1.0 + k / shelfQ + k * k;
    const Biquad shelf { (highGain + bandGain * k / shelfQ + k * k) / shelfNorm,
                         2.0 * (k * k - highGain) / shelfNorm,
                         (highGain - bandGain * k / shelfQ + k * k) / shelfNorm,
                         2.0 * (k * k - 1.0) / shelfNorm,
                         (1.0 - k / shelfQ + k * k) / shelfNorm };

    constexpr double highPassFrequency = 38.13547087602444, highPassQ = 0.5003270373238773;
    const auto h = std::tan (pi * highPassFrequency / sampleRate);
    const auto highPassNorm = 1.0 + h / highPassQ + h * h;
    const Biquad highPass { 1.0, -2.0, 1.0,
                            2.0 * (h * h - 1.0) / highPassNorm,
                            (1.0 - h / highPassQ + h * h) / highPassNorm };

    return { shelf, highPass };
}

void LoudnessMeter::prepare (double sampleRate) noexcept
{
    stages = kWeighting (sampleRate);
    subBlockLength = std::max (1, (int) std::lround (sampleRate * subBlockSeconds));
    reset();
}

void LoudnessMeter::reset() noexcept
{
    filterStates = {};
    subBlockPosition = 0;
    subBlockSum = 0.0;
    subBlockSums = {};
    nextSubBlock = 0;
    filledSubBlocks = 0;
    windowSum = 0.0;
}

void LoudnessMeter::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto channelsMeasured = std::min (numChannels, maxChannels);

    for (int done = 0; done < numSamples;)
    {
        const auto count = std::min (numSamples - done, subBlockLength - subBlockPosition);

        for (int channel = 0; channel < channelsMeasured; ++channel)
            subBlockSum += weightedSquares (channels[channel] + done, count, filterStates[(size_t) channel]);

        done += count;
        subBlockPosition += count;

        if (subBlockPosition == subBlockLength)
            completeSubBlock();
    }
}

double LoudnessMeter::weightedSquares (const float* samples, int numSamples, FilterState& state) const noexcept
{
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto shelved = filter (stages[0], (double) samples[i], state.shelf1, state.shelf2);
        const auto weighted = filter (stages[1], shelved, state.highPass1, state.highPass2);
        sum += weighted * weighted;
    }

    return sum;
}

// Summing the few sub-blocks afresh, rather than adding the new one and taking off the oldest,
// keeps rounding from piling up over hours of audio.
void LoudnessMeter::completeSubBlock() noexcept
{
    subBlockSums[(size_t) nextSubBlock] = subBlockSum;
    nextSubBlock = (nextSubBlock + 1) % windowSubBlocks;
    filledSubBlocks = std::min (filledSubBlocks + 1, windowSubBlocks);
    windowSum = std::accumulate (subBlockSums.begin(), subBlockSums.end(), 0.0);
    subBlockSum = 0.0;
    subBlockPosition = 0;
}

double LoudnessMeter::lufsOf (double sumOfSquares, double numSamples) noexcept
{
    if (numSamples <= 0.0 || sumOfSquares <= 0.0)
        return -std::numeric_limits<double>::infinity();

    return -0.691 + 10.0 * std::log10 (sumOfSquares / numSamples);
}

double LoudnessMeter::getLoudness() const noexcept
{
    return lufsOf (windowSum, (double) filledSubBlocks * (double) subBlockLength);
}

double LoudnessMeter::getNewestLoudness() const noexcept
{
    const auto newest = (nextSubBlock + windowSubBlocks - 1) % windowSubBlocks;
    return lufsOf (filledSubBlocks > 0 ? subBlockSums[(size_t) newest] : 0.0, (double) subBlockLength);
}
}
