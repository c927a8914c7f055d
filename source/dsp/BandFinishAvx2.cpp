#include "dsp/BandFinish.h"
#include "dsp/Float8.h"

#include <cstring>

namespace Tarnwhelm
{
// Everything here has internal linkage, so that no function built for AVX2 can stand in for one
// the four-lane path calls.
namespace
{
    /** Lane 4c + b holds channel c of band b. */
    Float8 bothChannels (const std::array<BandFinish::Lanes, 2>& perChannel) noexcept
    {
        static_assert (sizeof (perChannel) == sizeof (Float8));
        Float8 v;
        std::memcpy (&v, perChannel.data(), sizeof (v));
        return v;
    }

    void storeBothChannels (Float8 v, std::array<BandFinish::Lanes, 2>& perChannel) noexcept
    {
        std::memcpy (perChannel.data(), &v, sizeof (v));
    }

    Float8 inBothChannels (const BandFinish::Lanes& lanes) noexcept
    {
        return bothChannels ({ lanes, lanes });
    }
}

// Both channels of the four bands share a register, so one recursion chain carries all eight.
void runStereoBandFinishAvx2 (BandFinish& finish, int start, int numSamples) noexcept
{
    const auto channels = finish.channels;
    BandFinish::Registers<Float8> registers { inBothChannels (finish.R), inBothChannels (finish.gain), bothChannels (finish.x1),
                                              bothChannels (finish.y1), bothChannels (finish.peak), finish.limit };

    // Four samples at a time, turned so that a register holds one sample of every band and channel.
    auto i = start;

    for (; i + 4 <= numSamples; i += 4)
    {
        std::array<Float8, 4> block;

        for (size_t b = 0; b < 4; ++b)
            block[b] = loadHalves (channels[b][0] + i, channels[b][1] + i);

        transposeHalves (block[0], block[1], block[2], block[3]);

        for (auto& sample : block)
            sample = registers (sample);

        transposeHalves (block[0], block[1], block[2], block[3]);

        for (size_t b = 4; b-- > 0;)
            storeHalves (block[b], channels[b][0] + i, channels[b][1] + i);
    }

    for (; i < numSamples; ++i)
    {
        const auto out = registers (Float8 { channels[0][0][i], channels[1][0][i], channels[2][0][i], channels[3][0][i],
                                             channels[0][1][i], channels[1][1][i], channels[2][1][i], channels[3][1][i] });

        for (size_t channel = 0; channel < 2; ++channel)
            for (size_t b = 4; b-- > 0;)
                channels[b][channel][i] = out[4 * channel + b];
    }

    storeBothChannels (registers.x1, finish.x1);
    storeBothChannels (registers.y1, finish.y1);
    storeBothChannels (registers.peak, finish.peak);
}
}
