#pragma once

#include "dsp/BandLayout.h"
#include "dsp/InstructionSet.h"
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

    /** The vector instructions the stage runs on stereo blocks (four lanes where this machine lacks
        the set); both give the same samples and sums. */
    void setInstructionSet (InstructionSet set) noexcept;

    /** Starts a block (1 or 2 channels) with the filters of the given tone section. */
    void start (const Block& newBlock, ToneSection& toneSection) noexcept;

    /** For a loop that finishes the bands' samples: takes the samples it has finished. */
    FinishedSamplesStep follower() noexcept;

    /** Takes the samples still left, ends the block and returns each band's sum of squares over
        its channels: in four lanes, lane j for the samples at j of each four, each group's left
        channel and then its right added to them; the lanes are added in pairs at the end. */
    std::array<double, numBands> finish() noexcept;

    using Double2 = double __attribute__ ((vector_size (16)));
    using Double4 = double __attribute__ ((vector_size (32)));

    /** A band's squares so far, lanes 0 and 1 in low, 2 and 3 in high. */
    struct BandSquares
    {
        Double2 low {}, high {};
    };

    using Squares = std::array<BandSquares, numBands>;

    /** Per band, all lanes set where the band is sounding. */
    using SoundingMasks = std::array<Int4, numBands>;

private:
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
    int stepGroups (ToneSection::Cascade& filters, Squares& bandSquares, int t, int end) const noexcept;

    template <int numChannels, bool withTone>
    void runTo (ToneSection::Cascade& filters, Squares& bandSquares, int end) noexcept;

    template <int numChannels, bool withTone>
    void runTo (int end) noexcept;

    void runUpTo (int end) noexcept;

    int endOfBlock() const noexcept  { return block.numSamples + (withTone ? ToneSection::latency : 0); }

    Block block;
    SoundingMasks soundingMasks {};
    ToneSection* tone = nullptr;
    ToneSection::Cascade cascade;
    Squares squares {};
    bool withTone = false;
    int next = 0;
    InstructionSet instructionSet = widestSupportedInstructionSet();
};

/** Groups of four samples of a stereo block, from t to end (a multiple of four further), every
    one with a sample of the block in every tone filter (or tone neutral), with AVX2: both
    channels in one register. Defined in a file built with AVX2. */
void runOutputGroupsAvx2 (const OutputStage::Block& block, const OutputStage::SoundingMasks& soundingMasks, ToneSection::Cascade& filters,
                          OutputStage::Squares& squares, bool withTone, int t, int end) noexcept;
}
