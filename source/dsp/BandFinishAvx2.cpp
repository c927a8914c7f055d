#include "dsp/BandFinish.h"
#include "dsp/Float8.h"

#include <cstring>

namespace Tarnwhelm
{
// Everything here has internal linkage, so that no function built for AVX2 can stand in for one
// the SSE2 path calls.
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

    /** Samples at..at + 3 of one band, channel 0 in the low half and channel 1 in the high. */
    Float8 loadBand (const std::array<float*, 2>& channels, int at) noexcept
    {
        Float4 left, right;
        std::memcpy (&left, channels[0] + at, sizeof (left));
        std::memcpy (&right, channels[1] + at, sizeof (right));
        return __builtin_shufflevector (left, right, 0, 1, 2, 3, 4, 5, 6, 7);
    }

    void storeBand (Float8 v, const std::array<float*, 2>& channels, int at) noexcept
    {
        const Float4 left = __builtin_shufflevector (v, v, 0, 1, 2, 3);
        const Float4 right = __builtin_shufflevector (v, v, 4, 5, 6, 7);
        std::memcpy (channels[0] + at, &left, sizeof (left));
        std::memcpy (channels[1] + at, &right, sizeof (right));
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
            block[b] = loadBand (channels[b], i);

        transposeHalves (block[0], block[1], block[2], block[3]);

        for (auto& sample : block)
            sample = registers (sample);

        transposeHalves (block[0], block[1], block[2], block[3]);

        for (size_t b = 4; b-- > 0;)
            storeBand (block[b], channels[b], i);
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
