#pragma once

#include "dsp/SpectrumAnalyser.h"

#include <juce_core/juce_core.h>

#include <array>

namespace Tarnwhelm
{
/** How a spectrum is shown, shared by the editor's display and the render tool's plot: a log
    frequency axis from 20 Hz to 20 kHz, a level axis from -84 to +6 dB, the analyser's bins
    reduced to 256 points on that axis, and the easing of a shown curve towards new points. */
class SpectrumScale
{
public:
    static constexpr int numPoints = 256;
    static constexpr float minimumFrequency = 20.0f;
    static constexpr float frequencyRatio = 1000.0f;
    static constexpr float floorDb = -84.0f;
    static constexpr float ceilingDb = 6.0f;

    using Points = std::array<float, numPoints>;

    /** Horizontal place of a frequency on an axis that starts at left and spans width. */
    static float frequencyToX (float frequency, float left, float width);
    static float xToFrequency (float x, float left, float width);

    /** Vertical place of a level on an axis whose floor is at bottom and that spans height upwards. */
    static float levelToY (float db, float bottom, float height);

    static float pointFrequency (int point);
    static float pointX (int point, float left, float width);

    /** Averages bins around each point's frequency with triangular weights, in power. */
    static Points binsToPoints (const SpectrumAnalyser::SpectrumDb& binsDb, double binWidth);

    /** Eases a curve towards its target: fast attack, slower release. True if any point moved. */
    static bool smoothTowards (Points& curve, const Points& target, float elapsedSeconds);

    /** A crossover's label: Hz rounded below 1 kHz, kHz with two decimals from there. */
    static juce::String frequencyLabel (float frequency);
};
}
