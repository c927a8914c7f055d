/*
 * Sets up and inspects the two-lane Linkwitz-Riley filter: setCutoff derives the coefficients both
 * lanes share, and the state checks and restoreLane work on the four section states s1 to s4, lane
 * by lane.
 */
#include "dsp/StereoLinkwitzRiley.h"

#include <cmath>

namespace Tarnwhelm
{
StereoLinkwitzRiley::StereoLinkwitzRiley() noexcept
{
    setCutoff (2000.0, 44100.0);
    reset();
}

void StereoLinkwitzRiley::setCutoff (double cutoffHz, double sampleRate) noexcept
{
    // The prewarped gain tan(pi * fc / fs); for the default 2000 Hz at 44100 Hz it is tan(0.1425),
    // about 0.1435, and it grows without bound as fc nears fs / 2.
    const auto gain = std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    const auto r2 = std::sqrt (2.0);
    g = Lanes::expand (gain);
    R2 = Lanes::expand (r2);
    // h is 1 / (1 + sqrt(2) g + g squared), the factor both sections scale their high-pass output
    // by.
    h = Lanes::expand (1.0 / (1.0 + r2 * gain + gain * gain));
}

void StereoLinkwitzRiley::reset() noexcept
{
    s1 = s2 = s3 = s4 = Lanes::expand (0.0);
}

bool StereoLinkwitzRiley::hasFiniteState() const noexcept
{
    for (const auto* state : { &s1, &s2, &s3, &s4 })
        for (size_t lane = 0; lane < Lanes::size(); ++lane)
            if (! std::isfinite (state->get (lane)))
                return false;

    return true;
}

bool StereoLinkwitzRiley::hasZeroState() const noexcept
{
    for (const auto* state : { &s1, &s2, &s3, &s4 })
        for (size_t lane = 0; lane < Lanes::size(); ++lane)
            if (state->get (lane) != 0.0)
                return false;

    return true;
}

// Only the state of that lane changes; this filter's coefficients stay as they are.
void StereoLinkwitzRiley::restoreLane (const StereoLinkwitzRiley& saved, size_t lane) noexcept
{
    s1.set (lane, saved.s1.get (lane));
    s2.set (lane, saved.s2.get (lane));
    s3.set (lane, saved.s3.get (lane));
    s4.set (lane, saved.s4.get (lane));
}
}
