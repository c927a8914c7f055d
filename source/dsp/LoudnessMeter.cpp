/*
 * Measures loudness through two K-weighting biquads, summing weighted squares into fixed-length
 * sub-blocks and keeping the last windowSubBlocks sub-block sums in a ring as the window. prepare
 * designs the filters for the rate, sets the sub-block length and clears. process, or
 * processTogether for two meters, hands the filtering to the kernel's weighLoudness and closes
 * each sub-block as it fills. getLoudness reads the whole window and getNewestLoudness the newest
 * completed sub-block, both through lufsOf.
 */
#include "dsp/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Tarnwhelm
{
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
    // The numerator reaches highGain at the high end and the denominator is normalised. At DC both
    // sums come to 4k²/shelfNorm, giving a gain of 1, and at Nyquist the gain works out to
    // highGain.
    const Biquad shelf { (highGain + bandGain * k / shelfQ + k * k) / shelfNorm,
                         2.0 * (k * k - highGain) / shelfNorm,
                         (highGain - bandGain * k / shelfQ + k * k) / shelfNorm,
                         2.0 * (k * k - 1.0) / shelfNorm,
                         (1.0 - k / shelfQ + k * k) / shelfNorm };

    constexpr double highPassFrequency = 38.13547087602444, highPassQ = 0.5003270373238773;
    const auto h = std::tan (pi * highPassFrequency / sampleRate);
    const auto highPassNorm = 1.0 + h / highPassQ + h * h;
    // The numerator 1, -2, 1 puts a double zero at DC, so the high-pass passes nothing at 0 Hz.
    const Biquad highPass { 1.0, -2.0, 1.0,
                            2.0 * (h * h - 1.0) / highPassNorm,
                            (1.0 - h / highPassQ + h * h) / highPassNorm };

    return { shelf, highPass };
}

void LoudnessMeter::prepare (double sampleRate) noexcept
{
    stages = kWeighting (sampleRate);
    // The length is rounded to whole samples and kept at least one, so every pass of
    // processMeters' loop moves forward.
    subBlockLength = std::max (1, (int) std::lround (sampleRate * subBlockSeconds));
    reset();
}

void LoudnessMeter::reset() noexcept
{
    // Clearing every count leaves the window empty, so getLoudness returns negative infinity until
    // a sub-block completes.
    memories = {};
    subBlockPosition = 0;
    subBlockSum = 0.0;
    subBlockSums = {};
    nextSubBlock = 0;
    filledSubBlocks = 0;
    windowSum = 0.0;
}

void LoudnessMeter::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    processMeters<1> ({ this }, { channels }, numChannels, numSamples);
}

void LoudnessMeter::processTogether (LoudnessMeter& first, const float* const* firstChannels, LoudnessMeter& second,
                                     const float* const* secondChannels, int numChannels, int numSamples) noexcept
{
    processMeters<2> ({ &first, &second }, { firstChannels, secondChannels }, numChannels, numSamples);
}

// The meters' channels share the kernel's lanes, two per meter; a mono meter's second lane reads
// its first channel and is not counted. The meters complete their sub-blocks together, having
// measured alike.
template <std::size_t numMeters>
void LoudnessMeter::processMeters (const std::array<LoudnessMeter*, numMeters>& meters,
                                   const std::array<const float* const*, numMeters>& channels, int numChannels, int numSamples) noexcept
{
    static_assert (numMeters * maxChannels <= KWeightingLanes::numLanes);
    // The loop uses only the lead meter's coefficients and sub-block position, so any other meter
    // is taken to share them.
    auto& lead = *meters[0];
    const auto channelsMeasured = std::min (numChannels, maxChannels);
    KWeightingLanes lanes;

    for (size_t s = 0; s < 2; ++s)
        lanes.stages[s] = { lead.stages[s].b0, lead.stages[s].b1, lead.stages[s].b2, lead.stages[s].a1, lead.stages[s].a2 };

    for (size_t lane = 0; lane < (size_t) KWeightingLanes::numLanes; ++lane)
    {
        // With two meters, lanes 0-1 belong to the first meter and lanes 2-3 to the second. With
        // one meter, every lane maps back to meter 0, and a mono input clamps the channel to 0.
        const auto m = std::min (lane / maxChannels, numMeters - 1);
        const auto channel = std::min (lane % maxChannels, (size_t) channelsMeasured - 1);
        lanes.streams[lane] = channels[m][channel];

        for (size_t s = 0; s < 2; ++s)
        {
            const auto& memory = meters[m]->memories[s][lane % maxChannels];
            lanes.stages[s].x1[lane] = memory[0];
            lanes.stages[s].x2[lane] = memory[1];
            lanes.stages[s].y1[lane] = memory[2];
            lanes.stages[s].y2[lane] = memory[3];
        }
    }

    for (int done = 0; done < numSamples;)
    {
        // Each pass stops at the lead meter's sub-block boundary, so one sub-block's squares never
        // mix into the next. For example, with length 4800, position 4000 and 1000 samples left,
        // the first pass takes 800.
        const auto count = std::min (numSamples - done, lead.subBlockLength - lead.subBlockPosition);
        // The kernel adds to these sums, so they are cleared for each pass.
        lanes.sums = {};
        lead.kernels->weighLoudness (lanes, done, count);
        done += count;

        for (size_t m = 0; m < numMeters; ++m)
        {
            auto& meter = *meters[m];

            // Only measured channels are added, which leaves out lanes that repeat another's
            // samples.
            for (size_t channel = 0; channel < (size_t) channelsMeasured; ++channel)
                meter.subBlockSum += lanes.sums[m * maxChannels + channel];

            meter.subBlockPosition += count;

            if (meter.subBlockPosition == meter.subBlockLength)
                meter.completeSubBlock();
        }
    }

    // Every channel slot's memory is written back, including the copy a mono meter's second lane
    // filtered.
    for (size_t m = 0; m < numMeters; ++m)
        for (size_t channel = 0; channel < (size_t) maxChannels; ++channel)
            for (size_t s = 0; s < 2; ++s)
            {
                const auto lane = m * maxChannels + channel;
                meters[m]->memories[s][channel] = { lanes.stages[s].x1[lane], lanes.stages[s].x2[lane], lanes.stages[s].y1[lane],
                                                    lanes.stages[s].y2[lane] };
            }
}

// Summing the few sub-blocks afresh, rather than adding the new one and taking off the oldest,
// keeps rounding from piling up over hours of audio.
void LoudnessMeter::completeSubBlock() noexcept
{
    // Slots not yet written hold 0 from reset. filledSubBlocks caps at windowSubBlocks, so after
    // two sub-blocks getLoudness divides by two sub-block lengths, not the whole window.
    subBlockSums[(size_t) nextSubBlock] = subBlockSum;
    nextSubBlock = (nextSubBlock + 1) % windowSubBlocks;
    filledSubBlocks = std::min (filledSubBlocks + 1, windowSubBlocks);
    windowSum = std::accumulate (subBlockSums.begin(), subBlockSums.end(), 0.0);
    subBlockSum = 0.0;
    subBlockPosition = 0;
}

double LoudnessMeter::lufsOf (double sumOfSquares, double numSamples) noexcept
{
    // Silence or an empty window gives negative infinity instead of the log of zero.
    if (numSamples <= 0.0 || sumOfSquares <= 0.0)
        return -std::numeric_limits<double>::infinity();

    // The -0.691 is the loudness formula's offset, so a mean square of 1 reads -0.691.
    return -0.691 + 10.0 * std::log10 (sumOfSquares / numSamples);
}

double LoudnessMeter::getLoudness() const noexcept
{
    return lufsOf (windowSum, (double) filledSubBlocks * (double) subBlockLength);
}

double LoudnessMeter::getNewestLoudness() const noexcept
{
    // The newest slot is the one before nextSubBlock. Adding windowSubBlocks keeps the modulo
    // non-negative when nextSubBlock is 0.
    const auto newest = (nextSubBlock + windowSubBlocks - 1) % windowSubBlocks;
    // Before any sub-block completes, the sum of 0 makes lufsOf return negative infinity.
    return lufsOf (filledSubBlocks > 0 ? subBlockSums[(size_t) newest] : 0.0, (double) subBlockLength);
}
}
