#include "dsp/SampleDelay.h"

#include <algorithm>

namespace Tarnwhelm
{
void SampleDelay::prepare (int maxDelay)
{
    for (auto& line : lines)
        line.assign ((size_t) std::max (maxDelay, 1), 0.0f);

    kept.assign (lines[0].size(), 0.0f);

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
}

bool SampleDelay::hasZeroState() const noexcept
{
    for (const auto& line : lines)
        if (! std::all_of (line.begin(), line.end(), [] (float sample) { return sample == 0.0f; }))
            return false;

    return true;
}

// The line followed by the block is the stream: its first numSamples are the output, its last
// `delay` the next line. Whole runs move at once, never a sample at a time.
void SampleDelay::process (int channel, float* samples, int numSamples) noexcept
{
    if (delay == 0)
        return;

    auto* line = lines[(size_t) channel].data();

    if (numSamples >= delay)
    {
        std::copy (samples + numSamples - delay, samples + numSamples, kept.data());
        std::copy_backward (samples, samples + numSamples - delay, samples + numSamples);
        std::copy (line, line + delay, samples);
        std::copy (kept.data(), kept.data() + delay, line);
    }
    else
    {
        std::copy (samples, samples + numSamples, kept.data());
        std::copy (line, line + numSamples, samples);
        std::copy (line + numSamples, line + delay, line);
        std::copy (kept.data(), kept.data() + numSamples, line + delay - numSamples);
    }
}
}
