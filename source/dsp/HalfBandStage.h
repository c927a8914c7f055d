#pragma once

#include "dsp/Float4.h"

#include <array>
#include <vector>

namespace Tarnwhelm
{
/** One linear-phase half-band FIR step between a rate and twice that rate, for four lanes
    side by side (the four bands of one channel). Half the taps are zero and the rest are
    symmetric, so each output costs one multiply per tap pair. An instance keeps the history
    of one direction only: use it either to upsample or to downsample. */
class HalfBandStage
{
public:
    static constexpr int maxTapPairs = 40;

    /** tapPairs sets the filter's length (4 tapPairs - 1 taps); maxBlock is the most samples
        one call reads (upsample) or writes (downsample). Allocates the history. */
    void prepare (int tapPairs, int maxBlock);
    void reset() noexcept;

    /** Writes 2 numInput samples at twice the rate. */
    void upsample (const Float4* input, Float4* output, int numInput) noexcept;

    /** Reads 2 numOutput samples and writes numOutput samples at half the rate. */
    void downsample (const Float4* input, Float4* output, int numOutput) noexcept;

    /** Delay of one direction, in samples at the higher rate. */
    int getDelayAtHigherRate() const noexcept  { return 2 * numPairs - 1; }

    bool hasZeroState() const noexcept;

private:
    /** The last `length` samples of a stream followed by the block being filtered, so that
        every output's window sits contiguously in memory, oldest first, and each sample is
        written once. */
    struct History
    {
        std::vector<Float4> samples;
        int length = 0;

        void prepare (int newLength, int maxBlock);
        Float4* block() noexcept  { return samples.data() + length; }

        /** The window whose newest sample is block()[i]; block()[i + 1] may be read even past
            the block's end. */
        const Float4* windowEndingAt (int i) const noexcept  { return samples.data() + i + 1; }

        /** Moves the last `length` samples of a block of numNew to the front for the next block. */
        void keepTail (int numNew) noexcept;
        bool isZero() const noexcept;
    };

    /** The filtered sums of the window and of the one starting a sample later. */
    std::array<Float4, 2> symmetricSums (const Float4* window) const noexcept;

    std::array<Float4, maxTapPairs> coefficients {};
    int numPairs = 0;
    History evenHistory, oddHistory;
};
}
