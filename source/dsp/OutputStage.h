#pragma once

#include "dsp/BandLayout.h"
#include "dsp/InterleavedStep.h"
#include "dsp/ToneSection.h"

#include <array>

namespace Tarnwhelm
{
/** What follows the bands, sample by sample: the wet sum of the sounding bands, tone, then the
    mix with the dry path and the output gain, with each band's sum of squares taken on the way.
    Runs over a block on its own, or alongside the bands' loops, taking each group of samples they
    finish, where its chain of dependent steps (tone's) overlaps theirs. */
class OutputStage
{
public:
    static constexpr int numBands = BandLayout::numBands;

    /** Where a block's samples are, all of numSamples long. */
    struct Block
    {
        std::array<const float* const*, numBands> bands {};
        /** Which bands the wet sum takes; the others still have their squares summed. */
        std::array<bool, numBands> sounding {};
        const float* const* dry = nullptr;
        const float* mix = nullptr;
        const float* gain = nullptr;
        float* const* output = nullptr;
        int numChannels = 1, numSamples = 0;
    };

    /** Starts a block (1 or 2 channels) with the filters of the given tone section. */
    void start (const Block& newBlock, ToneSection& toneSection) noexcept;

    /** For a loop that finishes the bands' samples: takes the samples it has finished. */
    FinishedSamplesStep follower() noexcept;

    /** Takes the samples still left, ends the block and returns each band's sum of squares over
        its channels: added four samples at a time, the channels in turn, into two lanes (one for
        the first two samples of each four, one for the others) that are added at the end. */
    std::array<double, numBands> finish() noexcept;

private:
    using Double2 = double __attribute__ ((vector_size (16)));

    /** Per band, its squares so far, in two lanes. */
    using Squares = std::array<Double2, numBands>;

    /** Per channel, the wet sum of four samples in a row. */
    using WetGroup = std::array<Float4, 2>;

    template <int numChannels>
    void sumGroup (Squares& bandSquares, WetGroup& wet, int at, int count) const noexcept;

    template <int numChannels>
    void mixSample (std::array<float, 2> wet, int at) const noexcept;

    template <int numChannels>
    void mixGroup (const WetGroup& wet, int at) const noexcept;

    template <int numChannels, bool withTone>
    void stepAtEdge (ToneSection::Cascade& filters, const WetGroup& wet, int k, int t) const noexcept;

    template <int numChannels, bool withTone>
    void stepGroup (ToneSection::Cascade& filters, const WetGroup& wet, int t) const noexcept;

    template <int numChannels, bool withTone>
    void runTo (int end) noexcept;

    void runUpTo (int end) noexcept;

    int endOfBlock() const noexcept  { return block.numSamples + (withTone ? ToneSection::latency : 0); }

    Block block;
    std::array<Int4, numBands> soundingMasks {};
    ToneSection* tone = nullptr;
    ToneSection::Cascade cascade;
    Squares squares {};
    bool withTone = false;
    int next = 0;
};
}
