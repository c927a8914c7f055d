#include "dsp/Oversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace Tarnwhelm
{
// An impulse up and straight back down peaks exactly the stated latency later, at unity DC gain.
TEST (Oversampler, WayUpAndDownDelaysByTheStatedWholeHostSamples)
{
    struct Case { int factor, latency; };

    for (const auto& [factor, latency] : { Case { 1, 0 }, Case { 2, 47 }, Case { 4, 54 }, Case { 8, 56 } })
    {
        constexpr int numSamples = 256;
        Oversampler oversampler;
        oversampler.prepare (numSamples);
        oversampler.setFactor (factor);
        ASSERT_EQ (Oversampler::latencyFor (factor), latency);

        std::array<juce::AudioBuffer<float>, 4> host, high;
        Oversampler::LaneChannels hostLanes {}, highLanes {};

        for (size_t lane = 0; lane < 4; ++lane)
        {
            host[lane].setSize (2, numSamples);
            host[lane].clear();
            host[lane].setSample ((int) lane % 2, 10, 1.0f);
            high[lane].setSize (2, 8 * numSamples);
            hostLanes[lane] = host[lane].getArrayOfWritePointers();
            highLanes[lane] = high[lane].getArrayOfWritePointers();
        }

        oversampler.upsample (hostLanes, 0, highLanes, 2, numSamples);
        oversampler.downsample (highLanes, hostLanes, 0, 2, numSamples);

        for (size_t lane = 0; lane < 4; ++lane)
        {
            const auto* out = host[lane].getReadPointer ((int) lane % 2);
            const auto peak = std::max_element (out, out + numSamples, [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ (peak - out, 10 + latency) << factor << "x lane " << lane;
            EXPECT_NEAR (std::accumulate (out, out + numSamples, 0.0), 1.0, 1.0e-4) << "DC gain, " << factor << "x lane " << lane;
        }
    }
}
}
