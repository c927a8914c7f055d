#pragma once

#include <array>
#include <vector>

namespace Tarnwhelm
{
/** The newest input samples of up to two channels, in a ring: a bypassed block plays them back
    delayed by the latency the host compensates for, and a block that ends a bypass lets the
    engine hear what came just before it. */
class InputHistory
{
public:
    /** Allocates room for delays and look-backs of up to maxLookBack samples; clears. */
    void prepare (int maxLookBack);
    void clear() noexcept;

    /** Appends a block; a block longer than the ring keeps only its newest samples. */
    void write (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Copies numSamples samples, the first of them samplesBack samples before the next write
        (so samplesBack >= numSamples reads only what was written). */
    void read (int channel, int samplesBack, float* destination, int numSamples) const noexcept;

    /** The longest block one write can hand to a delayed read of up to maxLookBack samples. */
    int getMaxBlock() const noexcept  { return maxBlock; }

private:
    std::array<std::vector<float>, 2> rings;
    int mask = 0;
    int maxBlock = 0;
    int writePosition = 0;
};
}
