#pragma once

#include "dsp/FeedbackFrames.h"
#include "dsp/Float4.h"
#include "dsp/WideFeedbackLoops.h"

#include <array>
#include <cstring>
#include <type_traits>

// The oversampled feedback loops' inner loop, written once over its lane type; each kernel file
// builds it for its own instruction set, with internal linkage.
namespace Tarnwhelm
{
namespace
{
    /** A loop of L samples feeds sample i from sample i - L, so the L samples of a step are
        independent: they take L / samplesPerFrame frames, each samplesPerFrame samples of both
        channels, and a step spans the whole memory. The loops are interleaved, so that their
        latencies overlap. */
    template <typename Lanes, int numChannels, int framesPerStep>
    int runWideStepsOf (const WideFeedbackLoop* loops, int numLoops, float limit, int start, int end) noexcept
    {
        using Layout = LaneLayout<Lanes>;
        constexpr int loopLength = Layout::samplesPerFrame * framesPerStep;

        Lanes memories[WideFeedbackLoop::maxLoops][(size_t) framesPerStep];

        for (size_t j = 0; j < (size_t) numLoops; ++j)
            std::memcpy (memories[j], loops[j].memory, sizeof (memories[j]));

        auto i = start;

        for (; i + loopLength <= end; i += loopLength)
        {
            for (size_t j = 0; j < (size_t) numLoops; ++j)
            {
                const auto& loop = loops[j];
                auto* const left = loop.channels[0];
                auto* const right = numChannels > 1 ? loop.channels[1] : nullptr;
                const auto frameStart = [i] (int f) { return i + Layout::samplesPerFrame * f; };

                loop.curve->visit ([&] (const auto& shaper)
                {
                    runFeedbackFrames<framesPerStep> (*loop.curve, shaper, loop.feedbackAmount, limit, memories[j],
                                                      [&] (int f) { return Layout::loadFrame (left, right, frameStart (f)); },
                                                      [&] (int f, Lanes y) { Layout::storeFrame (y, left, right, frameStart (f)); });
                });
            }
        }

        for (size_t j = 0; j < (size_t) numLoops; ++j)
            std::memcpy (loops[j].memory, memories[j], sizeof (memories[j]));

        return i;
    }

    /** Whole steps of loopLength samples from start while one fits before end; returns where
        they stopped (start for a length the lanes cannot step). */
    template <typename Lanes>
    int runWideStepsIn (const WideFeedbackLoop* loops, int numLoops, int numChannels, int loopLength, float limit, int start, int end) noexcept
    {
        constexpr int samplesPerFrame = LaneLayout<Lanes>::samplesPerFrame;

        const auto run = [&] (auto framesPerStep)
        {
            return numChannels > 1 ? runWideStepsOf<Lanes, 2, framesPerStep> (loops, numLoops, limit, start, end)
                                   : runWideStepsOf<Lanes, 1, framesPerStep> (loops, numLoops, limit, start, end);
        };

        switch (loopLength % samplesPerFrame == 0 ? loopLength / samplesPerFrame : 0)
        {
            case 1:  return run (std::integral_constant<int, 1> {});
            case 2:  return run (std::integral_constant<int, 2> {});
            case 4:  return run (std::integral_constant<int, 4> {});
            default: return start;
        }
    }
}
}
