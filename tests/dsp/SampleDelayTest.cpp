/*
 * Feeds each of two channels a rising ramp through a SampleDelay in blocks of mixed length, with
 * some blocks shorter than the delay and some longer. It checks that every output equals the input
 * delay samples earlier, with zeros before that.
 */
#include "dsp/SampleDelay.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace Tarnwhelm
{
// Blocks shorter than the delay, as long, and longer, in a mixed run: each channel comes out
// exactly `delay` samples later, led by zeros.
TEST (SampleDelay, DelaysEachChannelByWholeSamplesWhateverTheBlockLengths)
{
    constexpr std::array<int, 7> blockLengths { 1, 5, 54, 100, 3, 60, 2 };

    for (const auto delay : { 1, 54 })
    {
        SampleDelay sampleDelay;
        sampleDelay.prepare (56);
        sampleDelay.setDelay (delay);
        int position = 0;

        for (const auto length : blockLengths)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                // Values start at 1, so a zero can only be leading silence; the 1000 offset per
                // channel would expose any mixing between channels.
                const auto valueAt = [channel] (int n) { return (float) (1 + n + 1000 * channel); };
                std::vector<float> block ((size_t) length);

                for (int i = 0; i < length; ++i)
                    block[(size_t) i] = valueAt (position + i);

                sampleDelay.process (channel, block.data(), length);

                for (int i = 0; i < length; ++i)
                {
                    const auto n = position + i;
                    // With delay 54, for example, sample 60 of channel 0 must read valueAt(6) = 7.
                    ASSERT_EQ (block[(size_t) i], n < delay ? 0.0f : valueAt (n - delay))
                        << "delay " << delay << ", channel " << channel << ", sample " << n;
                }
            }

            position += length;
        }
    }
}
}
