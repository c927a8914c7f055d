#pragma once

#include "dsp/BandLayout.h"
#include "dsp/InstructionSet.h"
#include "dsp/OutputBlock.h"
#include "dsp/SignalKernels.h"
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

    using Block = OutputBlock;

    /** The kernels the stage runs (four lanes where this machine lacks the set); every set gives
        the same samples and sums. */
    void setInstructionSet (InstructionSet set) noexcept  { kernels = &SignalKernels::forInstructionSet (set); }

    /** Starts a block (1 or 2 channels) with the filters of the given tone section. */
    void start (const Block& newBlock, ToneSection& toneSection) noexcept;

    /** For a loop that finishes the bands' samples: takes them up to end, once they are final. */
    void takeFinished (int end) noexcept  { runUpTo (end); }

    /** Takes the samples still left, ends the block and returns each band's sum of squares over
        its channels: in four lanes, lane j for the samples at j of each four, each group's left
        channel and then its right added to them; the lanes are added in pairs at the end. */
    std::array<double, numBands> finish() noexcept;

private:
    /** Per channel, the wet sum of four samples in a row. */
    using WetGroup = std::array<Float4, 2>;

    template <int numChannels>
    void sumGroup (OutputSquares& bandSquares, WetGroup& wet, int at, int count) const noexcept;

    template <int numChannels>
    void mixSample (std::array<float, 2> wet, int at) const noexcept;

    template <int numChannels, bool withTone>
    void stepAtEdge (ToneSection::Cascade& filters, const WetGroup& wet, int k, int t) const noexcept;

    template <int numChannels, bool withTone>
    void runTo (ToneSection::Cascade& filters, OutputSquares& bandSquares, int end) noexcept;

    void runUpTo (int end) noexcept;

    int endOfBlock() const noexcept  { return block.numSamples + (withTone ? ToneSection::latency : 0); }

    Block block;
    std::array<Int4, numBands> soundingMasks {};
    ToneSection* tone = nullptr;
    ToneSection::Cascade cascade;
    OutputSquares squares {};
    bool withTone = false;
    int next = 0;
    const SignalKernels* kernels = &SignalKernels::forInstructionSet (widestSupportedInstructionSet());
};
}
