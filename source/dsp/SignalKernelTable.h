#pragma once

#include "dsp/CrossoverKernelBody.h"
#include "dsp/HalfBandLoops.h"
#include "dsp/KWeightingBody.h"
#include "dsp/OutputGroups.h"
#include "dsp/OutputStage.h"
#include "dsp/PackedFeedbackLanes.h"
#include "dsp/SignalKernels.h"
#include "dsp/WideFeedbackSteps.h"

// The table of one instruction set's kernels, from the bodies at its lane type. Only the kernel
// files include this, each for its own set; everything here has internal linkage.
namespace Tarnwhelm
{
namespace
{
    /** Beside the packed loops: the split a group ahead of them, a step per sample of theirs
        (when there is one), and the output stage on each group they finish (when it runs
        behind them). */
    template <typename SplitStepper>
    struct SplitAndOutput
    {
        SplitStepper* split;
        OutputStage* output;

        [[gnu::always_inline]] void afterSample() noexcept
        {
            if constexpr (! std::is_same_v<SplitStepper, std::nullptr_t>)
                split->stepIfAnyLeft();
        }

        [[gnu::always_inline]] void afterGroup (int end) noexcept
        {
            if (output != nullptr)
                output->takeFinished (end);
        }
    };

    template <typename Lanes>
    struct KernelTableOf
    {
        static constexpr int halves = LaneLayout<Lanes>::halves;

        /** Doubles in a register as wide as Lanes. */
        typedef double Doubles __attribute__ ((vector_size (sizeof (Lanes))));

        // Flattened: the curves' dispatch is then a jump inside the loop rather than a call per
        // curve and sample, which would spill the registers around it.
        // One loop over groups of samples, in order: split, loops, output stage.
        [[gnu::flatten]] static void packedFeedbackLoops (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end) noexcept
        {
            auto* const output = loops.neighbours.output;
            const auto* const split = loops.neighbours.split;

            if (split == nullptr)
            {
                runPackedBands<Lanes, true> (loops, numChannels, limit, start, end, SplitAndOutput<std::nullptr_t> { nullptr, output });
                return;
            }

            const auto runWithSplit = [&] (auto stereo)
            {
                splitAlongside<stereo> (*split, PackedFeedbackLoops::samplesPerGroup, [&] (auto& stepper)
                {
                    using Stepper = std::remove_reference_t<decltype (stepper)>;
                    runPackedBands<Lanes, true> (loops, numChannels, limit, start, end, SplitAndOutput<Stepper> { &stepper, output });
                });
            };

            if (split->stereo)
                runWithSplit (std::true_type {});
            else
                runWithSplit (std::false_type {});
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
            return { splitBlock, packedFeedbackLoops, packedBandFinish, wideFeedbackSteps, outputGroups,
                     weighLoudnessIn<Doubles>, HalfBandLoops<Lanes>::kernels() };
        }
    };
}
}
