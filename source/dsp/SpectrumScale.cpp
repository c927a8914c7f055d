/*
 * Maps frequencies and levels to display coordinates, reduces analyser bins to points by
 * triangular averaging in power, and eases a shown curve towards new points with separate attack
 * and release times.
 */
#include "dsp/SpectrumScale.h"

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    constexpr float attackSeconds = 0.028f;
    constexpr float releaseSeconds = 0.18f;
    constexpr float snapDistanceDb = 0.05f;

    float triangularWeight (int bin, float centre, float halfWidth)
    {
        return juce::jmax (0.0f, 1.0f - std::abs ((float) bin - centre) / halfWidth);
    }

    float levelAroundBin (const SpectrumAnalyser::SpectrumDb& binsDb, float bin)
    {
        constexpr auto lastBin = SpectrumAnalyser::numBins - 1;

        // Point frequencies above the last bin, which is Nyquist, read as the floor.
        if (bin > (float) lastBin)
            return SpectrumScale::floorDb;

        // Averaging over a fixed fraction of the frequency keeps the curve equally smooth per octave.
        const auto halfWidth = juce::jmax (1.0f, 0.035f * bin);
        // Bin 0 (DC) never counts. At bin 100, halfWidth is 3.5, so bins 96 to 104 are summed, the
        // outermost with weight zero.
        const auto lo = juce::jmax (1, (int) std::floor (bin - halfWidth));
        const auto hi = juce::jmin (lastBin, (int) std::ceil (bin + halfWidth));
        double sum = 0.0, total = 0.0;

        for (int k = lo; k <= hi; ++k)
        {
            const auto weight = triangularWeight (k, bin, halfWidth);
            // Averaged in power rather than dB, then turned back into dB below.
            sum += std::pow (10.0, 0.1 * binsDb[(size_t) k]) * weight;
            total += weight;
        }

        // Happens when every bin in range has weight zero, as for a point at bin 0, where only bin
        // 1 is taken and it lies a full halfWidth away.
        if (total <= 0.0)
            return SpectrumScale::floorDb;

        const auto db = (float) (10.0 * std::log10 (juce::jmax (sum / total, 1.0e-10)));
        return juce::jlimit (SpectrumScale::floorDb, SpectrumScale::ceilingDb, db);
    }
}

float SpectrumScale::frequencyToX (float frequency, float left, float width)
{
    // 20 Hz maps to left and 20 kHz to left + width; about 632 Hz lands in the middle.
    return left + width * std::log (frequency / minimumFrequency) / std::log (frequencyRatio);
}

float SpectrumScale::xToFrequency (float x, float left, float width)
{
    return minimumFrequency * std::pow (frequencyRatio, (x - left) / width);
}

float SpectrumScale::levelToY (float db, float bottom, float height)
{
    return bottom - height * juce::jlimit (0.0f, 1.0f, (db - floorDb) / (ceilingDb - floorDb));
}

float SpectrumScale::pointFrequency (int point)
{
    return minimumFrequency * std::pow (frequencyRatio, (float) point / (float) (numPoints - 1));
}

float SpectrumScale::pointX (int point, float left, float width)
{
    return left + (float) point * width / (float) (numPoints - 1);
}

SpectrumScale::Points SpectrumScale::binsToPoints (const SpectrumAnalyser::SpectrumDb& binsDb, double binWidth)
{
    Points points {};

    for (int j = 0; j < numPoints; ++j)
        points[(size_t) j] = levelAroundBin (binsDb, (float) (pointFrequency (j) / binWidth));

    return points;
}

bool SpectrumScale::smoothTowards (Points& curve, const Points& target, float elapsedSeconds)
{
    // The coefficients follow elapsed time, not frame count: after 28 ms the attack closes 1 -
    // e^-1, about 63%, of the gap.
    const auto attack = 1.0f - std::exp (-elapsedSeconds / attackSeconds);
    const auto release = 1.0f - std::exp (-elapsedSeconds / releaseSeconds);
    auto changed = false;

    for (size_t i = 0; i < curve.size(); ++i)
    {
        const auto difference = target[i] - curve[i];

        if (difference == 0.0f)
            continue;

        // Snapping lets the curve reach its target exactly, so this returns false once settled
        // instead of creeping forever.
        if (std::abs (difference) < snapDistanceDb)
            curve[i] = target[i];
        else
            curve[i] += (difference > 0.0f ? attack : release) * difference;

        changed = true;
    }

    return changed;
}

juce::String SpectrumScale::frequencyLabel (float frequency)
{
    // Rounding comes after the test, so 999.6 Hz reads 1000 Hz, while 1500 reads 1.50 kHz.
    if (frequency >= 1000.0f)
        return juce::String (frequency / 1000.0f, 2) + " kHz";

    return juce::String (juce::roundToInt (frequency)) + " Hz";
}
}
