#pragma once

#include <array>
#include <cstddef>

namespace Tarnwhelm
{
/** Coefficients and memories of four fourth-order Linkwitz-Riley filters, one per double lane,
    each lane with a cutoff of its own. The crossover kernels hold them in vector registers for a
    block and run the arithmetic of juce::dsp::LinkwitzRileyFilter<double> on them step for step. */
struct LinkwitzRileyLanes
{
    static constexpr size_t numLanes = 4;
    using Values = std::array<double, numLanes>;

    LinkwitzRileyLanes() noexcept;

    void setCutoff (size_t lane, double cutoffHz, double sampleRate) noexcept;
    void reset() noexcept;

    bool hasFiniteState() const noexcept;
    bool hasZeroState() const noexcept;

    /** Puts back one lane's memories from an earlier copy. */
    void restoreLane (const LinkwitzRileyLanes& saved, size_t lane) noexcept;

    // g = tan (pi fc / fs), sqrt2Plus = sqrt (2) + g as the filter adds them, h = 1 / (1 + sqrt (2) g + g^2).
    alignas (32) Values g {};
    alignas (32) Values sqrt2Plus {};
    alignas (32) Values h {};
    alignas (32) Values s1 {};
    alignas (32) Values s2 {};
    alignas (32) Values s3 {};
    alignas (32) Values s4 {};
};
}
