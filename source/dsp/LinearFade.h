#pragma once

#include <algorithm>

namespace Tarnwhelm
{
/** A gain between 0 and 1 that moves a fixed step per sample towards fully on or fully off:
    the short glides that keep a switch from clicking. */
class LinearFade
{
public:
    explicit LinearFade (float initialValue = 0.0f) noexcept  : value (initialValue) {}

    /** The glide between off and on takes this many samples (at least one). */
    void setLength (int numSamples) noexcept  { step = 1.0f / (float) std::max (1, numSamples); }

    /** One step per entry of ramp towards on or off: ramp[i] is the gain for sample i. */
    void fillRamp (bool on, float* ramp, int numSamples) noexcept
    {
        // Already there, every entry is the same: no step to take one after another.
        if (on ? isFullyOn() : isFullyOff())
        {
            std::fill (ramp, ramp + numSamples, value);
            return;
        }

        const auto change = on ? step : -step;

        for (int i = 0; i < numSamples; ++i)
        {
            value = std::clamp (value + change, 0.0f, 1.0f);
            ramp[i] = value;
        }
    }

    void jumpTo (bool on) noexcept  { value = on ? 1.0f : 0.0f; }

    bool isFullyOn() const noexcept  { return value >= 1.0f; }
    bool isFullyOff() const noexcept { return value <= 0.0f; }

    /** True while the gain is on, or on its way to or from it. */
    bool isActive (bool on) const noexcept  { return on || ! isFullyOff(); }

private:
    float value;
    float step = 1.0f;
};
}
