#include "dsp/SampleDelay.h"

#include <algorithm>

namespace Tarnwhelm
{
void SampleDelay::prepare (int maxDelay)
{
    for (auto& line : lines)
        line.assign ((size_t) std::max (maxDelay, 1), 0.0f);

    setDelay (delay);
}

void SampleDelay::setDelay (int newDelay) noexcept
{
    delay = std::clamp (newDelay, 0, (int) lines[0].size());
    reset();
}

void SampleDelay::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    positions = {};
}

bool SampleDelay::hasZeroState() const noexcept
{
    for (const auto& line : lines)
        if (! std::all_of (line.begin(), line.end(), [] (float sample) { return sample == 0.0f; }))
            return false;

    return true;
}

// The line holds the last `delay` inputs; each sample swaps places with the oldest of them.
void SampleDelay::process (int channel, float* samples, int numSamples) noexcept
{
    if (delay == 0)
        return;

    auto* line = lines[(size_t) channel].data();
    auto& position = positions[(size_t) channel];

    for (int i = 0; i < numSamples; ++i)
    {
        std::swap (line[position], samples[i]);
        position = position + 1 == delay ? 0 : position + 1;
    }
}
}
