#pragma once

#include "dsp/SpectrumAnalyser.h"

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
    static constexpr int numPoints = 256;
    static constexpr int numCrossovers = 3;
    static constexpr int numBands = numCrossovers + 1;
    static constexpr float minimumFrequency = 20.0f;
    static constexpr float frequencyRatio = 1000.0f;
    static constexpr float floorDb = -84.0f;
    static constexpr float ceilingDb = 6.0f;
    static constexpr float crossoverSpacing = 1.26f;
    static constexpr int timerMilliseconds = 16;

    using DisplayPoints = std::array<float, numPoints>;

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

    // Axis mapping and spectrum reduction, shared with tools that plot whole files.
    static float frequencyToX (float frequency, juce::Rectangle<float> plot);
    static float xToFrequency (float x, juce::Rectangle<float> plot);
    static float dbToY (float db, juce::Rectangle<float> plot);
    static float pointFrequency (int point);
    static float pointX (int point, juce::Rectangle<float> plot);

    /** Averages bins around each display frequency with triangular weights, in power. */
    static DisplayPoints binsToDisplayPoints (const SpectrumAnalyser::SpectrumDb& binsDb, double binWidth);

    /** Eases a curve towards its target: fast attack, slower release. True if any point moved. */
    static bool smoothTowards (DisplayPoints& curve, const DisplayPoints& target, float elapsedSeconds);

    /** Left edges of the three crossover labels, 80 px apart and inside the width. */
    static std::array<float, numCrossovers> crossoverLabelPositions (const std::array<float, numCrossovers>& handleX, int width);

    /** The handle's label: Hz rounded below 1 kHz, kHz with two decimals from there. */
    static juce::String crossoverLabelText (float frequency);

    /** The hover hint of a crossover: Hz truncated, kHz with one decimal. */
    static juce::String crossoverHint (int crossover, float frequency);

    /** Crossover within 10 px of x, the nearest one (lower index on a tie), or -1. */
    int findCrossoverAt (float x) const;

    juce::Rectangle<float> getPlotArea() const  { return plotArea; }
    float getCrossoverFrequency (int crossover) const  { return crossoverFreqs[(size_t) crossover]; }
    const DisplayPoints& getInputCurve() const  { return inputCurve; }
    const DisplayPoints& getOutputCurve() const  { return outputCurve; }
    const DisplayPoints& getOutputTarget() const  { return outputTarget; }
    const SpectrumAnalyser::SpectrumDb& getOutputBinsDb() const  { return outputBinsDb; }

private:
    bool readBandFlags();
    bool readCrossovers();
    void takeFrame();
    void rebuildPaths();
    void buildCurvePath (juce::Path&, const DisplayPoints&) const;
    void setHint (const juce::String&);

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
    std::array<float, numCrossovers> crossoverFreqs { 200.0f, 1000.0f, 5000.0f };
    int draggedCrossover = -1;
    int hoveredCrossover = -1;

    SpectrumAnalyser::SpectrumDb inputBinsDb {};
    SpectrumAnalyser::SpectrumDb outputBinsDb {};
    double sampleRate = 48000.0;
    DisplayPoints inputTarget {};
    DisplayPoints outputTarget {};
    DisplayPoints inputCurve {};
    DisplayPoints outputCurve {};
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
