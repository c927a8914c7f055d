#include "dsp/SignalKernels.h"

#include "dsp/CrossoverKernelBody.h"
#include "dsp/Float8.h"
#include "dsp/HalfBandLoops.h"
#include "dsp/OutputGroups.h"
#include "dsp/PackedFeedbackLanes.h"
#include "dsp/WideFeedbackSteps.h"

// The AVX2 table: the same bodies in eight-lane registers. Everything here has internal linkage
// or works on eight lanes, so that no function built for AVX2 can stand in for one the four-lane
// table calls; where eight lanes do not fit (a mono output, a loop of two samples), the entry
// hands over to the four-lane table.
namespace Tarnwhelm
{
namespace
{
    [[gnu::flatten]] void packedFeedbackLoops (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end) noexcept
    {
        runPackedBands<Float8, true> (loops, numChannels, limit, start, end);
    }

    void packedBandFinish (PackedFeedbackLoops& bands, int numChannels, float limit, int start, int end) noexcept
    {
        runPackedBands<Float8, false> (bands, numChannels, limit, start, end);
    }

    int wideFeedbackSteps (const WideFeedbackLoop* loops, int numLoops, int numChannels, int loopLength, float limit, int start,
                           int end) noexcept
    {
        if (loopLength < LaneLayout<Float8>::samplesPerFrame)
            return fourLaneKernels.wideFeedbackSteps (loops, numLoops, numChannels, loopLength, limit, start, end);

        return runWideStepsIn<Float8> (loops, numLoops, numChannels, loopLength, limit, start, end);
    }

    // A register holds both channels.
    void outputGroups (const OutputBlock& block, ToneSection::Cascade& filters, OutputSquares& squares, bool withTone, int t, int end) noexcept
    {
        if (block.numChannels == 2)
            runOutputGroupsOf<Float8, 1> (block, filters, squares, withTone, t, end);
        else
            fourLaneKernels.outputGroups (block, filters, squares, withTone, t, end);
    }
}

const SignalKernels avx2Kernels {
    splitBlock, splitBlockAlongside, packedFeedbackLoops, packedBandFinish, wideFeedbackSteps, outputGroups,
    HalfBandLoops<Float8>::kernels()
};
}
