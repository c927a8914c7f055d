#pragma once

#include <array>
#include <cmath>

namespace Tarnwhelm
{
/** One step of the DC blocker y = R y1 + (x - x1), in every lane of Lanes (a float or a vector
    of them); x1 and y1 then hold this step's input and output. */
template <typename Lanes, typename Coefficient>
[[gnu::always_inline]] inline Lanes blockDcStep (Lanes x, Coefficient R, Lanes& x1, Lanes& y1) noexcept
{
    const auto y = R * y1 + (x - x1);
    x1 = x;
    y1 = y;
    return y;
}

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
        return blockDcStep (x, R, x1[(size_t) channel], y1[(size_t) channel]);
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
            left[i] = blockDcStep (left[i], R, leftX, leftY);
            right[i] = blockDcStep (right[i], R, rightX, rightY);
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
