#include "dsp/OutputStage.h"

#include <algorithm>

namespace Tarnwhelm
{
void OutputStage::setInstructionSet (InstructionSet set) noexcept
{
    instructionSet = isSupported (set) ? set : InstructionSet::fourLanes;
}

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
[[gnu::always_inline]] inline void OutputStage::sumGroup (Squares& bandSquares, WetGroup& wet, int at, int count) const noexcept
{
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto sum = broadcast (0.0f);

        for (size_t k = 0; k < (size_t) numBands; ++k)
        {
            const auto samples = loadFloat4 (block.bands[k][c] + at, count);
            const auto wide = __builtin_convertvector (samples, Double4);
            const auto low = __builtin_shufflevector (wide, wide, 0, 1);
            const auto high = __builtin_shufflevector (wide, wide, 2, 3);
            bandSquares[k].low += low * low;
            bandSquares[k].high += high * high;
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
        block.output[c][at] = ((1.0f - mix) * block.dry[c][at] + mix * wet[(size_t) c]) * gain;
}

// The same arithmetic as mixSample, four samples at a time.
template <int numChannels>
[[gnu::always_inline]] inline void OutputStage::mixGroup (const WetGroup& wet, int at) const noexcept
{
    const auto mix = loadFloat4 (block.mix + at);
    const auto gain = loadFloat4 (block.gain + at);

    for (int c = 0; c < numChannels; ++c)
        storeFloat4 (((1.0f - mix) * loadFloat4 (block.dry[c] + at) + mix * wet[(size_t) c]) * gain, block.output[c] + at);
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

// A group of four steps where every filter has a sample of the block.
template <int numChannels, bool withTone>
[[gnu::always_inline]] inline void OutputStage::stepGroup (ToneSection::Cascade& filters, const WetGroup& wet, int t) const noexcept
{
    if constexpr (withTone)
    {
        WetGroup out {};

        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < numChannels; ++c)
                out[(size_t) c][k] = filters.stepInside (c, wet[(size_t) c][k]);

        mixGroup<numChannels> (out, t - ToneSection::latency);
    }
    else
    {
        mixGroup<numChannels> (wet, t);
    }
}

// The full groups from t on, up to end, where every tone filter has a sample of the block;
// returns where they end.
template <int numChannels, bool withTone>
int OutputStage::stepGroups (ToneSection::Cascade& filters, Squares& bandSquares, int t, int end) const noexcept
{
    const auto groupsEnd = t + (end - t) / 4 * 4;

    if (numChannels == 2 && instructionSet == InstructionSet::avx2)
    {
        runOutputGroupsAvx2 (block, soundingMasks, filters, bandSquares, withTone, t, groupsEnd);
        return groupsEnd;
    }

    for (; t < groupsEnd; t += 4)
    {
        WetGroup wet {};
        sumGroup<numChannels> (bandSquares, wet, t, 4);
        stepGroup<numChannels, withTone> (filters, wet, t);
    }

    return groupsEnd;
}

template <int numChannels, bool withTone>
void OutputStage::runTo (ToneSection::Cascade& filters, Squares& bandSquares, int end) noexcept
{
    const auto numSamples = block.numSamples;
    const auto inBlock = std::min (end, numSamples);
    auto t = next;

    while (t < inBlock)
    {
        const auto count = std::min (4, inBlock - t);

        if (count == 4 && (! withTone || ToneSection::Cascade::isInside (t, numSamples)))
        {
            t = stepGroups<numChannels, withTone> (filters, bandSquares, t, inBlock);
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

// The kernel with AVX2 keeps the filters and sums in registers itself. Otherwise local copies,
// so that no store to a sample can alias them.
template <int numChannels, bool withTone>
void OutputStage::runTo (int end) noexcept
{
    if (numChannels == 2 && instructionSet == InstructionSet::avx2)
    {
        runTo<numChannels, withTone> (cascade, squares, end);
        return;
    }

    auto filters = cascade;
    auto bandSquares = squares;
    runTo<numChannels, withTone> (filters, bandSquares, end);
    cascade = filters;
    squares = bandSquares;
}

void OutputStage::runUpTo (int end) noexcept
{
    if (block.numChannels >= 2)
        withTone ? runTo<2, true> (end) : runTo<2, false> (end);
    else
        withTone ? runTo<1, true> (end) : runTo<1, false> (end);
}

FinishedSamplesStep OutputStage::follower() noexcept
{
    return { [] (void* stage, int end) noexcept { static_cast<OutputStage*> (stage)->runUpTo (end); }, this };
}

std::array<double, OutputStage::numBands> OutputStage::finish() noexcept
{
    runUpTo (endOfBlock());

    if (withTone)
        tone->endBlock (cascade);

    std::array<double, numBands> sums {};

    for (size_t k = 0; k < (size_t) numBands; ++k)
        sums[k] = (squares[k].low[0] + squares[k].low[1]) + (squares[k].high[0] + squares[k].high[1]);

    return sums;
}
}
