#pragma once

#include <array>
#include <cmath>

namespace Tarnwhelm
{
/** First-order high-pass near 5 Hz that removes the DC the curves and the feedback create. */
struct DcBlocker
{
    std::array<float, 2> x1 {};
    std::array<float, 2> y1 {};
    float R = 0.995f;

    void prepare (double sampleRate) noexcept  { R = 1.0f - 31.415928f / (float) sampleRate; }
    void reset() noexcept                      { x1 = {}; y1 = {}; }

    // Always inlined: the split's AVX2 kernel calls it too, and an out-of-line copy built there
    // could be the one the linker hands to every other caller.
    [[gnu::always_inline]] float process (int channel, float x) noexcept
    {
        const auto y = R * y1[(size_t) channel] + (x - x1[(size_t) channel]);
        x1[(size_t) channel] = x;
        y1[(size_t) channel] = y;
        return y;
    }

    void processInPlace (int channel, float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = process (channel, samples[i]);
    }

    /** Both channels in one loop: each is a chain of dependent steps, and two run side by side
        in the time of one. Each channel's result is exactly processInPlace's. */
    void processStereoInPlace (float* left, float* right, int numSamples) noexcept
    {
        // The memories stay in registers: a store to the samples could otherwise be their alias.
        auto leftX = x1[0], leftY = y1[0], rightX = x1[1], rightY = y1[1];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto l = left[i], r = right[i];
            leftY = R * leftY + (l - leftX);
            rightY = R * rightY + (r - rightX);
            leftX = l;
            rightX = r;
            left[i] = leftY;
            right[i] = rightY;
        }

        x1 = { leftX, rightX };
        y1 = { leftY, rightY };
    }

    bool hasZeroState() const noexcept
    {
        return x1[0] == 0.0f && x1[1] == 0.0f && y1[0] == 0.0f && y1[1] == 0.0f;
    }

    bool hasFiniteState() const noexcept
    {
        return std::isfinite (x1[0]) && std::isfinite (x1[1]) && std::isfinite (y1[0]) && std::isfinite (y1[1]);
    }
};
}
