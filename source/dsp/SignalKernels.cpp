#include "dsp/SignalKernels.h"

#include "dsp/CrossoverKernelBody.h"
#include "dsp/Float4.h"
#include "dsp/HalfBandLoops.h"
#include "dsp/OutputGroups.h"
#include "dsp/PackedFeedbackLanes.h"
#include "dsp/WideFeedbackSteps.h"

namespace Tarnwhelm
{
namespace
{
    // Flattened: the curves' dispatch is then a jump inside the loop rather than a call per curve
    // and sample, which would spill the registers around it.
    [[gnu::flatten]] void packedFeedbackLoops (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end) noexcept
    {
        runPackedBands<Float4, true> (loops, numChannels, limit, start, end);
    }

    void packedBandFinish (PackedFeedbackLoops& bands, int numChannels, float limit, int start, int end) noexcept
    {
        runPackedBands<Float4, false> (bands, numChannels, limit, start, end);
    }

    // A register holds one channel.
    void outputGroups (const OutputBlock& block, ToneSection::Cascade& filters, OutputSquares& squares, bool withTone, int t, int end) noexcept
    {
        if (block.numChannels == 2)
            runOutputGroupsOf<Float4, 2> (block, filters, squares, withTone, t, end);
        else
            runOutputGroupsOf<Float4, 1> (block, filters, squares, withTone, t, end);
    }
}

const SignalKernels fourLaneKernels {
    splitBlock, splitBlockAlongside, packedFeedbackLoops, packedBandFinish, runWideStepsIn<Float4>, outputGroups,
    HalfBandLoops<Float4>::kernels()
};

const SignalKernels& SignalKernels::forInstructionSet (InstructionSet set) noexcept
{
#if TARNWHELM_X86
    if (set == InstructionSet::avx2 && isSupported (set))
        return avx2Kernels;
#endif

    return fourLaneKernels;
}
}
