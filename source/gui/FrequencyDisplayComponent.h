#pragma once

#include "dsp/BandLayout.h"
#include "dsp/SpectrumAnalyser.h"
#include "dsp/SpectrumScale.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Tarnwhelm
{
/** The spectrum of the effect's input and output over a log frequency axis, the four band
    regions with their mute/solo states, and the three draggable crossover handles. */
class FrequencyDisplayComponent : public juce::Component,
                                  public juce::Timer
{
public:
    static constexpr int numCrossovers = BandLayout::numCrossovers;
    static constexpr int numBands = BandLayout::numBands;
    static constexpr float crossoverSpacing = 1.26f;
    static constexpr int timerMilliseconds = 16;

    FrequencyDisplayComponent (juce::AudioProcessorValueTreeState&, SpectrumAnalyser&);
    ~FrequencyDisplayComponent() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** One display update: band flags, crossovers, a new analyser frame if any, smoothing. */
    void updateFromProcessor (float elapsedSeconds);

    /** Hover hint to the editor's footer. */
    std::function<void (const juce::String&)> onStatusMessage;

    /** Left edges of the three crossover labels, 80 px apart and inside the width. */
    static std::array<float, numCrossovers> crossoverLabelPositions (const std::array<float, numCrossovers>& handleX, int width);

    /** The hover hint of a crossover: Hz truncated, kHz with one decimal. */
    static juce::String crossoverHint (int crossover, float frequency);

    /** Crossover within 10 px of x, the nearest one (lower index on a tie), or -1. */
    int findCrossoverAt (float x) const;

    juce::Rectangle<float> getPlotArea() const  { return plotArea; }
    float getCrossoverFrequency (int crossover) const  { return crossoverFreqs[(size_t) crossover]; }
    const SpectrumScale::Points& getInputCurve() const  { return inputCurve; }
    const SpectrumScale::Points& getOutputCurve() const  { return outputCurve; }

    // What the output curve eases towards, and the bins it came from: the curve alone cannot show
    // the exact moment the frame timeout drops the target, which the tests pin down.
    const SpectrumScale::Points& getOutputTarget() const  { return outputTarget; }
    const SpectrumAnalyser::SpectrumDb& getOutputBinsDb() const  { return outputBinsDb; }

private:
    bool readBandFlags();
    bool readCrossovers();
    void takeFrame();
    void rebuildPaths();
    void buildCurvePath (juce::Path&, const SpectrumScale::Points&) const;
    void setHint (const juce::String&);

    // The shared spectrum scale placed on this display's plot area.
    float xForFrequency (float frequency) const;
    float frequencyForX (float x) const;
    float yForLevel (float db) const;
    float xForPoint (int point) const;

    float bandWeight (int band) const;
    bool isAnyBandSoloed() const;
    std::array<float, numBands + 1> bandEdges() const;
    juce::Colour labelColourForHandle (int crossover) const;
    bool isActiveCrossover (int crossover) const;

    void paintBandTints (juce::Graphics&, const std::array<float, numBands + 1>& edges) const;
    void paintLegend (juce::Graphics&) const;
    void paintLevelGrid (juce::Graphics&) const;
    void paintBandGlow (juce::Graphics&, const std::array<float, numBands + 1>& edges) const;
    void paintCurves (juce::Graphics&) const;
    void paintBandStates (juce::Graphics&, const std::array<float, numBands + 1>& edges) const;
    void paintCrossoverHandles (juce::Graphics&) const;
    void paintHandle (juce::Graphics&, int crossover, float labelX) const;
    void paintFrequencyLabels (juce::Graphics&) const;
    float peakOutputBetween (float left, float right) const;

    juce::AudioProcessorValueTreeState& parameters;
    SpectrumAnalyser& analyser;

    juce::Rectangle<float> plotArea;
    std::array<float, numCrossovers> crossoverFreqs = BandLayout::defaultCrossovers;
    int draggedCrossover = -1;
    int hoveredCrossover = -1;

    SpectrumAnalyser::SpectrumDb inputBinsDb {};
    SpectrumAnalyser::SpectrumDb outputBinsDb {};
    double sampleRate = 48000.0;
    SpectrumScale::Points inputTarget {};
    SpectrumScale::Points outputTarget {};
    SpectrumScale::Points inputCurve {};
    SpectrumScale::Points outputCurve {};
    juce::Path inputPath, outputPath, outputFillPath;
    double lastTimerMs = 0.0;
    float secondsSinceFrame = 0.0f;
    std::array<bool, numBands> bandMuted {};
    std::array<bool, numBands> bandSoloed {};

    std::array<std::atomic<float>*, numBands> muteValues {};
    std::array<std::atomic<float>*, numBands> soloValues {};
    std::array<std::atomic<float>*, numCrossovers> crossoverValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyDisplayComponent)
};
}
