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
    // One past the longest block, which the second of a pair of outputs reads at the block's end.
    samples.assign ((size_t) (length + std::max (maxBlock, 1) + 1), Float4 {});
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
// The second output's window starts one sample later, so its k-th sample is the first's
// (k + 1)-th and each sample is loaded once for both. Four running sums per output, so that
// each addition need not wait for the one before it.
std::array<Float4, 2> HalfBandStage::symmetricSums (const Float4* window) const noexcept
{
    const auto last = 2 * numPairs - 1;
    auto front = window[0];
    auto back = window[last + 1];

    const auto addTerm = [&] (int k, Float4& first, Float4& second)
    {
        const auto nextFront = window[k + 1];
        const auto nextBack = window[last - k];
        const auto coefficient = coefficients[(size_t) k];
        first += coefficient * (front + nextBack);
        second += coefficient * (nextFront + back);
        front = nextFront;
        back = nextBack;
    };

    Float4 first0 {}, first1 {}, first2 {}, first3 {}, second0 {}, second1 {}, second2 {}, second3 {};
    int k = 0;

    for (; k + 4 <= numPairs; k += 4)
    {
        addTerm (k, first0, second0);
        addTerm (k + 1, first1, second1);
        addTerm (k + 2, first2, second2);
        addTerm (k + 3, first3, second3);
    }

    for (; k < numPairs; ++k)
        addTerm (k, first0, second0);

    return { (first0 + first1) + (first2 + first3), (second0 + second1) + (second2 + second3) };
}

// The even outputs are the filtered input; the odd ones fall on the centre tap alone, which
// passes the input delayed by half the filter.
void HalfBandStage::upsample (const Float4* input, Float4* output, int numInput) noexcept
{
    std::copy (input, input + numInput, evenHistory.block());

    for (int i = 0; i < numInput; i += 2)
    {
        const auto* window = evenHistory.windowEndingAt (i);
        const auto sums = symmetricSums (window);
        output[2 * i] = sums[0];
        output[2 * i + 1] = window[numPairs];

        if (i + 1 < numInput)
        {
            output[2 * i + 2] = sums[1];
            output[2 * i + 3] = window[numPairs + 1];
        }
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

    for (int i = 0; i < numOutput; i += 2)
    {
        const auto sums = symmetricSums (evenHistory.windowEndingAt (i));
        const auto* centre = oddHistory.windowEndingAt (i);
        output[i] = 0.5f * (sums[0] + centre[0]);

        if (i + 1 < numOutput)
            output[i + 1] = 0.5f * (sums[1] + centre[1]);
    }

    evenHistory.keepTail (numOutput);
    oddHistory.keepTail (numOutput);
}
}
