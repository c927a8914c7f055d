/*
 * Sets and inspects each lane's coefficients and memories. The constructor gives every lane a 2
 * kHz cutoff at 44.1 kHz, so each lane has valid coefficients before any setCutoff call.
 */
#include "dsp/LinkwitzRileyLanes.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace Tarnwhelm
{
LinkwitzRileyLanes::LinkwitzRileyLanes() noexcept
{
    for (size_t lane = 0; lane < numLanes; ++lane)
        setCutoff (lane, 2000.0, 44100.0);
}

void LinkwitzRileyLanes::setCutoff (size_t lane, double cutoffHz, double sampleRate) noexcept
{
    // This is the prewarped gain. For example, 2000 Hz at 44100 Hz gives tan(0.1425), about
    // 0.1434.
    const auto gain = std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    const auto r2 = std::sqrt (2.0);
    g[lane] = gain;
    sqrt2Plus[lane] = r2 + gain;
    h[lane] = 1.0 / (1.0 + r2 * gain + gain * gain);
}

void LinkwitzRileyLanes::reset() noexcept
{
    // Only the memories are cleared; the coefficients stay as they were set.
    s1 = s2 = s3 = s4 = Values {};
}

bool LinkwitzRileyLanes::hasFiniteState() const noexcept
{
    for (const auto* state : { &s1, &s2, &s3, &s4 })
        for (auto value : *state)
            if (! std::isfinite (value))
                return false;

    return true;
}

bool LinkwitzRileyLanes::hasZeroState() const noexcept
{
    for (const auto* state : { &s1, &s2, &s3, &s4 })
        for (auto value : *state)
            if (value != 0.0)
                return false;

    return true;
}

void LinkwitzRileyLanes::restoreLane (const LinkwitzRileyLanes& saved, size_t lane) noexcept
{
    // Copies only this lane's four memories and leaves other lanes and all coefficients untouched.
    s1[lane] = saved.s1[lane];
    s2[lane] = saved.s2[lane];
    s3[lane] = saved.s3[lane];
    s4[lane] = saved.s4[lane];
}
}
