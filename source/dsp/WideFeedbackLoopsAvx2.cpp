/*
 * Runs the oversampled feedback loops in eight-lane registers, where each lane pair holds one
 * sample of both channels, so a frame is four samples. runWideFeedbackLoopsAvx2 chooses the
 * channel count and the frames per step (two for a loop length of 8, one for any other length),
 * then runSteps copies every loop's memory into local registers, steps all loops through whole
 * loop lengths and writes the memory back. The returned index is the first sample left
 * unprocessed, for the caller to handle.
 */
#include "dsp/FeedbackFrames.h"
#include "dsp/Float8.h"
#include "dsp/WideFeedbackLoops.h"

#include <cstring>

namespace Tarnwhelm
{
// Everything here has internal linkage, so that no function built for AVX2 can stand in for one
// the four-lane path calls.
namespace
{
    /** Samples at..at + 3 of both channels, lane 2s + c for sample s of channel c. */
    template <int numChannels>
    Float8 loadFrame (float* const* channels, int at) noexcept
    {
        // right starts zeroed, so in a mono block the odd lanes hold zeros rather than
        // indeterminate values.
        Float4 left, right {};
        std::memcpy (&left, channels[0] + at, sizeof (left));

        if constexpr (numChannels > 1)
            std::memcpy (&right, channels[1] + at, sizeof (right));

        // The result interleaves the channels: lanes 0 to 7 hold L0 R0 L1 R1 L2 R2 L3 R3.
        return __builtin_shufflevector (left, right, 0, 4, 1, 5, 2, 6, 3, 7);
    }

    template <int numChannels>
    void storeFrame (Float8 frame, float* const* channels, int at) noexcept
    {
        // The even lanes go back to channel 0; in a mono block the odd lanes are dropped.
        const Float4 left = __builtin_shufflevector (frame, frame, 0, 2, 4, 6);
        std::memcpy (channels[0] + at, &left, sizeof (left));

        if constexpr (numChannels > 1)
        {
            const Float4 right = __builtin_shufflevector (frame, frame, 1, 3, 5, 7);
            std::memcpy (channels[1] + at, &right, sizeof (right));
        }
    }

    template <int numChannels, int framesPerStep>
    int runSteps (const WideFeedbackLoop* loops, int numLoops, float limit, int start, int end) noexcept
    {
        constexpr int loopLength = 4 * framesPerStep;
        // The array is sized for maxLoops, so numLoops must not exceed WideFeedbackLoop::maxLoops.
        Float8 memories[WideFeedbackLoop::maxLoops][(size_t) framesPerStep];

        for (size_t j = 0; j < (size_t) numLoops; ++j)
            std::memcpy (memories[j], loops[j].memory, sizeof (memories[j]));

        auto i = start;

        // Only whole steps run: with start 0, end 19 and a loop length of 8, steps begin at 0 and
        // 8, and 16 is returned.
        for (; i + loopLength <= end; i += loopLength)
        {
            for (size_t j = 0; j < (size_t) numLoops; ++j)
            {
                const auto& loop = loops[j];
                auto* memory = memories[j];

                loop.curve->visit ([&loop, memory, limit, i] (const auto& shaper)
                {
                    const auto frameStart = [i] (int f) { return i + 4 * f; };
                    runFeedbackFrames<framesPerStep> (*loop.curve, shaper, loop.feedbackAmount, limit, memory,
                                                      [&] (int f) { return loadFrame<numChannels> (loop.channels, frameStart (f)); },
                                                      [&] (int f, Float8 y) { storeFrame<numChannels> (y, loop.channels, frameStart (f)); });
                });
            }
        }

        // Writing the memory back is what lets the next call continue each loop where this one
        // stopped.
        for (size_t j = 0; j < (size_t) numLoops; ++j)
            std::memcpy (loops[j].memory, memories[j], sizeof (memories[j]));

        return i;
    }

    template <int numChannels>
    int runStepsOfLength (const WideFeedbackLoop* loops, int numLoops, int loopLength, float limit, int start, int end) noexcept
    {
        return loopLength == 8 ? runSteps<numChannels, 2> (loops, numLoops, limit, start, end)
                               : runSteps<numChannels, 1> (loops, numLoops, limit, start, end);
    }
}

int runWideFeedbackLoopsAvx2 (const WideFeedbackLoop* loops, int numLoops, int numChannels, int loopLength, float limit,
                              int start, int end) noexcept
{
    return numChannels > 1 ? runStepsOfLength<2> (loops, numLoops, loopLength, limit, start, end)
                           : runStepsOfLength<1> (loops, numLoops, loopLength, limit, start, end);
}
}
