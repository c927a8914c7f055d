#include "dsp/HalfBandStage.h"

#include <algorithm>
#include <cmath>

namespace Tarnwhelm
{
namespace
{
    double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;

        for (int k = 1; k < 50; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }

        return sum;
    }

    // Kaiser beta for about 100 dB of stopband attenuation.
    constexpr double kaiserBeta = 10.06;

    /** The nonzero taps beside the centre of a Kaiser-windowed half-band sinc, from the outermost
        inwards, scaled so that each of the two polyphase branches sums to exactly 1. */
    std::array<float, HalfBandStage::maxTapPairs> designTaps (int numPairs) noexcept
    {
        constexpr double pi = 3.14159265358979323846;
        const auto halfLength = 2.0 * numPairs;
        std::array<double, HalfBandStage::maxTapPairs> taps {};
        double sum = 0.0;

        for (int k = 0; k < numPairs; ++k)
        {
            const auto offset = (double) (2 * (numPairs - k) - 1);
            const auto ratio = offset / halfLength;
            const auto window = besselI0 (kaiserBeta * std::sqrt (1.0 - ratio * ratio)) / besselI0 (kaiserBeta);
            taps[(size_t) k] = std::sin (pi * offset / 2.0) / (pi * offset) * window;
            sum += 2.0 * taps[(size_t) k];
        }

        std::array<float, HalfBandStage::maxTapPairs> scaled {};

        for (int k = 0; k < numPairs; ++k)
            scaled[(size_t) k] = (float) (taps[(size_t) k] / sum);

        return scaled;
    }
}

void HalfBandStage::History::prepare (int maxLength, int maxBlock)
{
    length = maxLength;
    samples.assign ((size_t) (maxLength + std::max (maxBlock, 1) + HalfBandKernels::maxOverread), 0.0f);
}

void HalfBandStage::History::keepTail (int numNew) noexcept
{
    std::copy (samples.begin() + numNew, samples.begin() + numNew + length, samples.begin());
}

bool HalfBandStage::History::isZero() const noexcept
{
    return std::all_of (samples.begin(), samples.begin() + length, [] (float sample) { return sample == 0.0f; });
}

void HalfBandStage::prepare (int tapPairs, int maxBlock)
{
    numPairs = std::clamp (tapPairs, 1, maxTapPairs);
    coefficients = designTaps (numPairs);

    for (auto& history : evenHistories)
        history.prepare (2 * numPairs + maxExtraDelay, maxBlock);

    for (auto& history : oddHistories)
        history.prepare (numPairs + 1, maxBlock);

    setExtraDelay (0);
}

void HalfBandStage::setExtraDelay (int extraDelay) noexcept
{
    for (auto& history : evenHistories)
        history.length = 2 * numPairs + std::clamp (extraDelay, 0, maxExtraDelay);

    reset();
}

void HalfBandStage::reset() noexcept
{
    for (auto* histories : { &evenHistories, &oddHistories })
        for (auto& history : *histories)
            std::fill (history.samples.begin(), history.samples.end(), 0.0f);
}

bool HalfBandStage::hasZeroState() const noexcept
{
    const auto isZero = [] (const History& history) { return history.isZero(); };
    return std::all_of (evenHistories.begin(), evenHistories.end(), isZero)
        && std::all_of (oddHistories.begin(), oddHistories.end(), isZero);
}

// The even outputs are the filtered input; the odd ones fall on the centre tap alone, which
// passes the input delayed by half the filter.
void HalfBandStage::upsample (int stream, float* output, int numInput) noexcept
{
    auto& history = evenHistories[(size_t) stream];
    kernels->upsample (history.firstWindow(), coefficients.data(), numPairs, output, numInput);
    history.keepTail (numInput);
}

// The even input samples meet the side taps, the odd ones the centre tap; the taps are half
// the upsampler's, which makes up for the zeros it stuffs.
void HalfBandStage::downsample (int stream, const float* input, float* output, int numOutput) noexcept
{
    auto& even = evenHistories[(size_t) stream];
    auto& odd = oddHistories[(size_t) stream];
    kernels->deinterleave (input, even.block(), odd.block(), numOutput);
    kernels->downsample (even.firstWindow(), odd.firstWindow(), coefficients.data(), numPairs, output, numOutput);
    even.keepTail (numOutput);
    odd.keepTail (numOutput);
}
}
