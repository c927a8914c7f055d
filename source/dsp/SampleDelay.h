#pragma once

#include <array>
#include <vector>

namespace Tarnwhelm
{
/** Delays up to two channels by a whole number of samples, so that the dry path lines up with
    a wet path that runs through the oversampling filters. */
class SampleDelay
{
public:
    /** Allocates room for delays of up to maxDelay samples. */
    void prepare (int maxDelay);

    /** Up to the prepared maximum; clears the memory. */
    void setDelay (int newDelay) noexcept;
    int getDelay() const noexcept  { return delay; }

    void reset() noexcept;
    bool hasZeroState() const noexcept;

    void process (int channel, float* samples, int numSamples) noexcept;

private:
    /** Each channel's last `delay` inputs, oldest first. */
    std::array<std::vector<float>, 2> lines;
    /** Room for the samples that move from a block into its line. */
    std::vector<float> kept;
    int delay = 0;
};
}
