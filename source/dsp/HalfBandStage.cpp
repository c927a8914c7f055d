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
    std::array<Float4, HalfBandStage::maxTapPairs> designTaps (int numPairs) noexcept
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

        std::array<Float4, HalfBandStage::maxTapPairs> scaled {};

        for (int k = 0; k < numPairs; ++k)
            scaled[(size_t) k] = broadcast ((float) (taps[(size_t) k] / sum));

        return scaled;
    }
}

void HalfBandStage::History::prepare (int newLength, int maxBlock)
{
    length = newLength;
    samples.assign ((size_t) (length + std::max (maxBlock, 1)), Float4 {});
}

void HalfBandStage::History::keepTail (int numNew) noexcept
{
    std::copy (samples.begin() + numNew, samples.begin() + numNew + length, samples.begin());
}

bool HalfBandStage::History::isZero() const noexcept
{
    const auto isZero = [] (Float4 v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f && v[3] == 0.0f; };
    return std::all_of (samples.begin(), samples.begin() + length, isZero);
}

void HalfBandStage::prepare (int tapPairs, int maxBlock)
{
    numPairs = std::clamp (tapPairs, 1, maxTapPairs);
    coefficients = designTaps (numPairs);
    evenHistory.prepare (2 * numPairs, maxBlock);
    oddHistory.prepare (numPairs + 1, maxBlock);
}

void HalfBandStage::reset() noexcept
{
    std::fill (evenHistory.samples.begin(), evenHistory.samples.end(), Float4 {});
    std::fill (oddHistory.samples.begin(), oddHistory.samples.end(), Float4 {});
}

bool HalfBandStage::hasZeroState() const noexcept
{
    return evenHistory.isZero() && oddHistory.isZero();
}

// window holds 2 numPairs samples, oldest first; tap pair k weighs the k-th from either end.
// Four running sums, so that each addition need not wait for the one before it.
Float4 HalfBandStage::symmetricSum (const Float4* window) const noexcept
{
    const auto last = 2 * numPairs - 1;
    const auto term = [this, window, last] (int k) { return coefficients[(size_t) k] * (window[k] + window[last - k]); };
    Float4 sum0 {}, sum1 {}, sum2 {}, sum3 {};
    int k = 0;

    for (; k + 4 <= numPairs; k += 4)
    {
        sum0 += term (k);
        sum1 += term (k + 1);
        sum2 += term (k + 2);
        sum3 += term (k + 3);
    }

    for (; k < numPairs; ++k)
        sum0 += term (k);

    return (sum0 + sum1) + (sum2 + sum3);
}

// The even outputs are the filtered input; the odd ones fall on the centre tap alone, which
// passes the input delayed by half the filter.
void HalfBandStage::upsample (const Float4* input, Float4* output, int numInput) noexcept
{
    std::copy (input, input + numInput, evenHistory.block());

    for (int i = 0; i < numInput; ++i)
    {
        const auto* window = evenHistory.windowEndingAt (i);
        output[2 * i] = symmetricSum (window);
        output[2 * i + 1] = window[numPairs];
    }

    evenHistory.keepTail (numInput);
}

// The even input samples meet the side taps, the odd ones the centre tap; the taps are half
// the upsampler's, which makes up for the zeros it stuffs.
void HalfBandStage::downsample (const Float4* input, Float4* output, int numOutput) noexcept
{
    auto* even = evenHistory.block();
    auto* odd = oddHistory.block();

    for (int i = 0; i < numOutput; ++i)
    {
        even[i] = input[2 * i];
        odd[i] = input[2 * i + 1];
    }

    for (int i = 0; i < numOutput; ++i)
        output[i] = 0.5f * (symmetricSum (evenHistory.windowEndingAt (i)) + oddHistory.windowEndingAt (i)[0]);

    evenHistory.keepTail (numOutput);
    oddHistory.keepTail (numOutput);
}
}
