#include "dsp/OutputStage.h"

#include <algorithm>

namespace Tarnwhelm
{
void OutputStage::start (const Block& newBlock, ToneSection& toneSection) noexcept
{
    block = newBlock;
    tone = &toneSection;
    withTone = toneSection.startBlock (cascade);
    squares = {};
    next = 0;

    for (size_t k = 0; k < (size_t) numBands; ++k)
        soundingMasks[k] = block.sounding[k] ? Int4 { -1, -1, -1, -1 } : Int4 {};
}

// The sum starts from +0 and so is never -0: a silenced band adds +0 and leaves it as it is, as
// if the band were left out. A group at the end of the block is filled up with zeros, whose
// squares change no sum.
template <int numChannels>
[[gnu::always_inline]] inline void OutputStage::sumGroup (OutputSquares& bandSquares, WetGroup& wet, int at, int count) const noexcept
{
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto sum = broadcast (0.0f);

        for (size_t k = 0; k < (size_t) numBands; ++k)
        {
            const auto samples = loadFloat4 (block.bands[k][c] + at, count);
            const auto wide = __builtin_convertvector (samples, Double4);
            bandSquares[k] += wide * wide;
            sum += (Float4) ((Int4) samples & soundingMasks[k]);
        }

        wet[c] = sum;
    }
}

template <int numChannels>
[[gnu::always_inline]] inline void OutputStage::mixSample (std::array<float, 2> wet, int at) const noexcept
{
    const auto mix = block.mix[at];
    const auto gain = block.gain[at];

    for (int c = 0; c < numChannels; ++c)
        block.output[c][at] = mixOutput (block.dry[c][at], wet[(size_t) c], mix, gain);
}

// Step t near the block's ends takes sample t's wet sum, lane k of the group (zero from the
// block's end on), through tone; what comes out, sample t - latency with tone or sample t
// without, is mixed with the dry path.
template <int numChannels, bool withTone>
[[gnu::always_inline]] inline void OutputStage::stepAtEdge (ToneSection::Cascade& filters, const WetGroup& wet, int k, int t) const noexcept
{
    std::array<float, 2> out {};

    for (int c = 0; c < numChannels; ++c)
        out[(size_t) c] = t < block.numSamples ? wet[(size_t) c][k] : 0.0f;

    if constexpr (withTone)
    {
        for (int c = 0; c < numChannels; ++c)
            out[(size_t) c] = filters.step (c, out[(size_t) c], t, block.numSamples);

        if (t >= ToneSection::latency)
            mixSample<numChannels> (out, t - ToneSection::latency);
    }
    else
    {
        mixSample<numChannels> (out, t);
    }
}

// The groups where every tone filter has a sample of the block go to the kernels; the samples
// near the block's edges are stepped here.
template <int numChannels, bool withTone>
void OutputStage::runTo (ToneSection::Cascade& filters, OutputSquares& bandSquares, int end) noexcept
{
    const auto numSamples = block.numSamples;
    const auto inBlock = std::min (end, numSamples);
    auto t = next;

    while (t < inBlock)
    {
        const auto count = std::min (4, inBlock - t);

        if (count == 4 && (! withTone || ToneSection::Cascade::isInside (t, numSamples)))
        {
            const auto groupsEnd = t + (inBlock - t) / 4 * 4;
            kernels->outputGroups (block, filters, bandSquares, withTone, t, groupsEnd);
            t = groupsEnd;
            continue;
        }

        WetGroup wet {};
        sumGroup<numChannels> (bandSquares, wet, t, count);

        for (int k = 0; k < count; ++k)
            stepAtEdge<numChannels, withTone> (filters, wet, k, t + k);

        t += count;
    }

    for (; t < end; ++t)
        stepAtEdge<numChannels, withTone> (filters, {}, 0, t);

    next = t;
}

// The kernels keep the filters and sums in registers themselves; the steps at the block's
// edges are few.
void OutputStage::runUpTo (int end) noexcept
{
    if (block.numChannels >= 2)
        withTone ? runTo<2, true> (cascade, squares, end) : runTo<2, false> (cascade, squares, end);
    else
        withTone ? runTo<1, true> (cascade, squares, end) : runTo<1, false> (cascade, squares, end);
}

std::array<double, OutputStage::numBands> OutputStage::finish() noexcept
{
    runUpTo (endOfBlock());

    if (withTone)
        tone->endBlock (cascade);

    std::array<double, numBands> sums {};

    for (size_t k = 0; k < (size_t) numBands; ++k)
        sums[k] = (squares[k][0] + squares[k][1]) + (squares[k][2] + squares[k][3]);

    return sums;
}
}
