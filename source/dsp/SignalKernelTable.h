#pragma once

#include "dsp/CrossoverKernelBody.h"
#include "dsp/HalfBandLoops.h"
#include "dsp/OutputGroups.h"
#include "dsp/PackedFeedbackLanes.h"
#include "dsp/SignalKernels.h"
#include "dsp/WideFeedbackSteps.h"

// The table of one instruction set's kernels, from the bodies at its lane type. Only the kernel
// files include this, each for its own set; everything here has internal linkage.
namespace Tarnwhelm
{
namespace
{
    template <typename Lanes>
    struct KernelTableOf
    {
        static constexpr int halves = LaneLayout<Lanes>::halves;

        // Flattened: the curves' dispatch is then a jump inside the loop rather than a call per
        // curve and sample, which would spill the registers around it.
        [[gnu::flatten]] static void packedFeedbackLoops (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end) noexcept
        {
            runPackedBands<Lanes, true> (loops, numChannels, limit, start, end);
        }

        static void packedBandFinish (PackedFeedbackLoops& bands, int numChannels, float limit, int start, int end) noexcept
        {
            runPackedBands<Lanes, false> (bands, numChannels, limit, start, end);
        }

        // A loop shorter than a frame of these lanes takes the four-lane steps.
        static int wideFeedbackSteps (const WideFeedbackLoop* loops, int numLoops, int numChannels, int loopLength, float limit, int start,
                                      int end) noexcept
        {
            if (loopLength < LaneLayout<Lanes>::samplesPerFrame)
                return fourLaneKernels.wideFeedbackSteps (loops, numLoops, numChannels, loopLength, limit, start, end);

            return runWideStepsIn<Lanes> (loops, numLoops, numChannels, loopLength, limit, start, end);
        }

        // A register holds a channel per half; a block with fewer channels than halves takes the
        // four-lane groups.
        static void outputGroups (const OutputBlock& block, ToneSection::Cascade& filters, OutputSquares& squares, bool withTone, int t,
                                  int end) noexcept
        {
            if constexpr (halves == 1)
            {
                if (block.numChannels == 2)
                {
                    runOutputGroupsOf<Lanes, 2> (block, filters, squares, withTone, t, end);
                    return;
                }
            }

            if (block.numChannels == halves)
                runOutputGroupsOf<Lanes, 1> (block, filters, squares, withTone, t, end);
            else
                fourLaneKernels.outputGroups (block, filters, squares, withTone, t, end);
        }

        static constexpr SignalKernels table() noexcept
        {
            return { splitBlock, splitBlockAlongside, packedFeedbackLoops, packedBandFinish, wideFeedbackSteps, outputGroups,
                     HalfBandLoops<Lanes>::kernels() };
        }
    };
}
}
