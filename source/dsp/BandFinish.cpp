/*
 * Runs the bands' last stage (DC blocker, output gain, ±limit clamp, peak) in place on one or two
 * channels, with one Float4 register per channel holding that channel's four bands. run picks a
 * one- or two-channel build of runChannels. runChannels loads the state into Registers, runs
 * blocks of four samples turned so that each register holds one sample of all four bands, and then
 * runs the leftover samples one at a time. It then stores x1, y1 and peak back, so the next call
 * carries on the recursion.
 */
#include "dsp/BandFinish.h"

namespace Tarnwhelm
{
namespace
{
    // R and gain are shared by every channel, while x1, y1 and peak are kept per channel.
    BandFinish::Registers<Float4> registersOfChannel (const BandFinish& finish, size_t channel) noexcept
    {
        return { loadFloat4 (finish.R.data()), loadFloat4 (finish.gain.data()), loadFloat4 (finish.x1[channel].data()),
                 loadFloat4 (finish.y1[channel].data()), loadFloat4 (finish.peak[channel].data()), finish.limit };
    }

    // A register holds one channel of the four bands; the channels' recursions run side by side.
    template <int numChannels>
    void runChannels (BandFinish& finish, int start, int numSamples) noexcept
    {
        const auto channels = finish.channels;
        std::array<BandFinish::Registers<Float4>, (size_t) numChannels> registers;

        for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
            registers[channel] = registersOfChannel (finish, channel);

        // Four samples of the four bands at a time, turned so that a register holds one sample of each.
        auto i = start;

        // Example: start 0 and numSamples 10 give blocks at 0 and 4, then single samples 8 and 9
        // in the loop below.
        for (; i + 4 <= numSamples; i += 4)
        {
            for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
            {
                std::array<Float4, 4> block;

                for (size_t b = 0; b < 4; ++b)
                    block[b] = loadFloat4 (channels[b][channel] + i);

                // Before this, block[b] holds samples i to i+3 of band b. After it, block[j] holds
                // sample i+j of bands 0 to 3. The samples are then fed in order j = 0 to 3, which
                // keeps the recursion's order.
                transpose4 (block[0], block[1], block[2], block[3]);

                for (auto& sample : block)
                    sample = registers[channel] (sample);

                transpose4 (block[0], block[1], block[2], block[3]);

                // Band 0 is stored last, so a missing band whose pointer repeats band 0 cannot
                // overwrite band 0's result.
                for (size_t b = 4; b-- > 0;)
                    storeFloat4 (block[b], channels[b][channel] + i);
            }
        }

        for (; i < numSamples; ++i)
        {
            for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
            {
                const auto out = registers[channel] (Float4 { channels[0][channel][i], channels[1][channel][i], channels[2][channel][i],
                                                              channels[3][channel][i] });

                for (size_t b = 4; b-- > 0;)
                    channels[b][channel][i] = out[b];
            }
        }

        // Only the recursion state goes back. R, gain and limit were only read.
        for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
        {
            storeFloat4 (registers[channel].x1, finish.x1[channel].data());
            storeFloat4 (registers[channel].y1, finish.y1[channel].data());
            storeFloat4 (registers[channel].peak, finish.peak[channel].data());
        }
    }
}

void BandFinish::run (int numChannels, int start, int numSamples) noexcept
{
    // Any count below 2, zero included, runs a single channel.
    if (numChannels >= 2)
        runChannels<2> (*this, start, numSamples);
    else
        runChannels<1> (*this, start, numSamples);
}
}
