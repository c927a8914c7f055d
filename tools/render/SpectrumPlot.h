#pragma once

#include "dsp/SpectrumAnalyser.h"
#include "dsp/SpectrumScale.h"

#include <juce_graphics/juce_graphics.h>

namespace Tarnwhelm
{
/** The average input and output spectra of a whole render, drawn on the plug-in's own axes
    and colours with the crossover positions. */
class SpectrumPlot
{
public:
    static constexpr int width = 1080;
    static constexpr int height = 420;

    SpectrumPlot (double sampleRate, std::array<float, 3> crossoverFrequencies);

    /** Feeds one processed block: the input as it went in, the output as it came out. */
    void addBlock (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output);

    juce::Image createImage();

    /** Writes the PNG through a temporary file beside the target. */
    juce::Result writePng (const juce::File& target);

private:
    using Frame = std::array<float, SpectrumAnalyser::frameSize>;
    using Power = std::array<double, SpectrumAnalyser::numBins>;

    void addFrame();
    SpectrumScale::Points averageDisplayPoints (const Power& power) const;
    void paintGrid (juce::Graphics&, juce::Rectangle<float> plot) const;
    void paintBands (juce::Graphics&, juce::Rectangle<float> plot) const;
    void paintCurves (juce::Graphics&, juce::Rectangle<float> plot) const;
    void paintLegend (juce::Graphics&) const;

    double sampleRate;
    std::array<float, 3> crossovers;
    SpectrumAnalyser analyser;
    std::array<Frame, 4> frame {};   // input left, input right, output left, output right
    int framePosition = 0;
    int frameCount = 0;
    Power inputPower {}, outputPower {};
};
}
