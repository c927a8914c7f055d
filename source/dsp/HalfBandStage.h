#pragma once

#include "dsp/BandLayout.h"
#include "dsp/HalfBandKernels.h"
#include "dsp/InstructionSet.h"
#include "dsp/SignalKernels.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Tarnwhelm
{
/** One linear-phase half-band FIR step between a rate and twice that rate, for up to maxStreams
    streams (the bands of each channel). Half the taps are zero and the rest are symmetric, so
    each output costs one multiply per tap pair. An instance keeps the history of one direction
    only: use it either to upsample or to downsample. */
class HalfBandStage
{
public:
    static constexpr int maxTapPairs = 40;
    static constexpr int maxStreams = 2 * BandLayout::numBands;
    static constexpr int maxExtraDelay = 4;

    /** tapPairs sets the filter's length (4 tapPairs - 1 taps); maxBlock is the most samples
        one call reads (upsample) or writes (downsample). Allocates the histories. */
    void prepare (int tapPairs, int maxBlock);

    /** Delays the way up's output by 2 extraDelay (up to 2 maxExtraDelay) more samples at the
        higher rate, at no cost: its windows just reach further back. Clears the histories. */
    void setExtraDelay (int extraDelay) noexcept;
    void setInstructionSet (InstructionSet set) noexcept  { kernels = &SignalKernels::forInstructionSet (set).halfBand; }
    void reset() noexcept;

    /** Where a stream's input to the next upsample call goes: the stage filters it in place. */
    float* upsampleInput (int stream) noexcept  { return evenHistories[(std::size_t) stream].block(); }

    /** Filters the numInput samples written to upsampleInput (stream) and writes twice as many
        at twice the rate. */
    void upsample (int stream, float* output, int numInput) noexcept;

    /** Reads 2 numOutput samples and writes numOutput samples at half the rate. */
    void downsample (int stream, const float* input, float* output, int numOutput) noexcept;

    /** Delay of the way down, or of the way up without extraDelay, in samples at the higher rate. */
    int getDelayAtHigherRate() const noexcept  { return 2 * numPairs - 1; }

    bool hasZeroState() const noexcept;

private:
    /** The last `length` samples of a stream followed by the block being filtered, so that
        every output's window sits contiguously in memory, oldest first, and each sample is
        written once. */
    struct History
    {
        std::vector<float> samples;
        int length = 0;

        /** Room for a length of up to maxLength. */
        void prepare (int maxLength, int maxBlock);
        float* block() noexcept  { return samples.data() + length; }

        /** The window of the block's first output: it starts one sample in. */
        const float* firstWindow() const noexcept  { return samples.data() + 1; }

        /** Moves the last `length` samples of a block of numNew to the front for the next block. */
        void keepTail (int numNew) noexcept;
        bool isZero() const noexcept;
    };

    std::array<float, maxTapPairs> coefficients {};
    int numPairs = 0;
    std::array<History, maxStreams> evenHistories, oddHistories;
    const HalfBandKernels* kernels = &SignalKernels::forInstructionSet (widestSupportedInstructionSet()).halfBand;
};
}
