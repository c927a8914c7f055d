#pragma once

#include "dsp/BandLayout.h"

#include <array>

namespace Tarnwhelm
{
/** Where a block's samples are for the stage after the bands, all numSamples long. */
struct OutputBlock
{
    static constexpr int numBands = BandLayout::numBands;

    std::array<const float* const*, numBands> bands {};
    /** Which bands the wet sum takes; the others still have their squares summed. */
    std::array<bool, numBands> sounding {};
    const float* const* dry = nullptr;
    const float* mix = nullptr;
    const float* gain = nullptr;
    float* const* output = nullptr;
    int numChannels = 1, numSamples = 0;
};

using Double4 = double __attribute__ ((vector_size (32)));

/** Each band's sum of squares so far, lane j for the samples at j of each four. */
using OutputSquares = std::array<Double4, BandLayout::numBands>;

/** The wet sum mixed with the dry path: for a float or every lane. */
template <typename Lanes, typename Values>
[[gnu::always_inline]] inline Lanes mixSignals (Lanes dry, Lanes wet, Values mix) noexcept
{
    return (1.0f - mix) * dry + mix * wet;
}

/** The mix, then the output gain. */
template <typename Lanes, typename Values>
[[gnu::always_inline]] inline Lanes mixOutput (Lanes dry, Lanes wet, Values mix, Values gain) noexcept
{
    return mixSignals (dry, wet, mix) * gain;
}
}
