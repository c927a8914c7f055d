#pragma once

#include <juce_dsp/juce_dsp.h>

namespace Tarnwhelm
{
/** A fourth-order Linkwitz-Riley filter for two channels at once, one channel per SIMD lane.
    Its arithmetic is that of juce::dsp::LinkwitzRileyFilter<double> step for step (the results
    are identical), but both channels share every instruction and the calls inline. */
class StereoLinkwitzRiley
{
public:
    using Lanes = juce::dsp::SIMDRegister<double>;

    StereoLinkwitzRiley() noexcept;

    void setCutoff (double cutoffHz, double sampleRate) noexcept;
    void reset() noexcept;

    /** Low-pass and high-pass outputs of the same input (they sum to a second-order allpass). */
    void processLowHigh (Lanes input, Lanes& low, Lanes& high) noexcept
    {
        Lanes bandOut, lowOut;
        const auto highOut = firstSection (input, bandOut, lowOut);
        low = secondSection (lowOut);
        high = lowOut - R2 * bandOut + highOut - low;
    }

    /** The second-order allpass response alone. */
    Lanes processAllpass (Lanes input) noexcept
    {
        Lanes bandOut, lowOut;
        const auto highOut = firstSection (input, bandOut, lowOut);
        return lowOut - R2 * bandOut + highOut;
    }

    bool hasFiniteState() const noexcept;
    bool hasZeroState() const noexcept;

    /** Puts back one channel's state from an earlier copy (a mono block leaves channel 1 alone). */
    void restoreLane (const StereoLinkwitzRiley& saved, size_t lane) noexcept;

private:
    Lanes firstSection (Lanes input, Lanes& bandOut, Lanes& lowOut) noexcept
    {
        const auto highOut = (input - (R2 + g) * s1 - s2) * h;
        bandOut = g * highOut + s1;
        s1 = g * highOut + bandOut;
        lowOut = g * bandOut + s2;
        s2 = g * bandOut + lowOut;
        return highOut;
    }

    Lanes secondSection (Lanes input) noexcept
    {
        const auto highOut = (input - (R2 + g) * s3 - s4) * h;
        const auto bandOut = g * highOut + s3;
        s3 = g * highOut + bandOut;
        const auto lowOut = g * bandOut + s4;
        s4 = g * bandOut + lowOut;
        return lowOut;
    }

    Lanes g, R2, h;
    Lanes s1, s2, s3, s4;
};
}
