/*
 * Keeps the newest input of up to two channels in power-of-two rings that share one write
 * position, so indices wrap with a mask instead of a division. prepare sizes and clears the rings
 * and must run before write or read. write copies every channel and then advances the shared
 * position. read copies from a point counted back from that position, in up to two pieces where
 * the ring wraps.
 */
#include "dsp/InputHistory.h"

#include <algorithm>

namespace Tarnwhelm
{
namespace
{
    // Enough for a whole block of the usual sizes to pass in one piece.
    constexpr int minimumBlock = 512;
}

void InputHistory::prepare (int maxLookBack)
{
    auto size = 1;

    // Picks the smallest power of two that holds minimumBlock plus the look-back. For example,
    // maxLookBack 1000 needs 1512, so size becomes 2048 and maxBlock becomes 1048.
    while (size < minimumBlock + std::max (maxLookBack, 0))
        size *= 2;

    for (auto& ring : rings)
        ring.assign ((size_t) size, 0.0f);

    mask = size - 1;
    maxBlock = size - std::max (maxLookBack, 0);
    writePosition = 0;
}

void InputHistory::clear() noexcept
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
}

void InputHistory::write (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto size = mask + 1;
    // A block longer than the ring drops its oldest samples. With size 2048 and 3000 samples, the
    // first 952 are skipped and 2048 are written.
    const auto skipped = std::max (numSamples - size, 0);
    const auto count = numSamples - skipped;

    for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
    {
        const auto* source = channels[channel] + skipped;
        auto* ring = rings[(size_t) channel].data();
        // The copy is split where it would run past the ring's end, and the rest wraps to index 0.
        const auto first = std::min (count, size - writePosition);
        std::copy (source, source + first, ring + writePosition);
        std::copy (source + first, source + count, ring);
    }

    // The position moves once, after all channels are written, so both rings stay at the same
    // position.
    writePosition = (writePosition + count) & mask;
}

void InputHistory::read (int channel, int samplesBack, float* destination, int numSamples) const noexcept
{
    const auto size = mask + 1;
    // Because size is a power of two, the mask also wraps a negative difference in two's
    // complement.
    const auto start = (writePosition - samplesBack) & mask;
    const auto* ring = rings[(size_t) channel].data();
    const auto first = std::min (numSamples, size - start);
    std::copy (ring + start, ring + start + first, destination);
    std::copy (ring, ring + numSamples - first, destination + first);
}
}
