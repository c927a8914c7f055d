#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tarnwhelm
{
/** A small stereo level meter with its own ballistics and peak hold: two vertical gradient
    bars (with an optional dB scale) when tall, two rows of square segments when wide. */
class LevelMeterComponent : public juce::Component,
                            public juce::Timer
{
public:
    static constexpr int tickMilliseconds = 33;
    static constexpr float releaseFactor = 0.3f;
    static constexpr int holdTicks = 30;
    static constexpr float peakFallPerTick = 0.02f;

    LevelMeterComponent();
    ~LevelMeterComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Stores the newest levels; the meter's own timer smooths and repaints. */
    void setLevels (float leftDb, float rightDb);

    /** 0 at -60 dB and below, 1 at +6 dB and above, linear in dB between. */
    static float dbToMeterPosition (float db);

    /** Green, blending to amber, amber, blending to red, along the meter's height. */
    static juce::Colour zoneColour (float position);

    /** Draw the dB scale and the L/R labels (tall form only). */
    bool showScale = true;

    /** Advances the ballistics by one timer tick. */
    void timerCallback() override;

    float getDisplayLevel (int channel) const  { return displayLevel[channel]; }
    float getPeakLevel (int channel) const     { return peakLevel[channel]; }

private:
    void paintVertical (juce::Graphics&);
    void paintHorizontal (juce::Graphics&);
    void drawScale (juce::Graphics&, int barHeight);
    void drawVerticalBar (juce::Graphics&, juce::Rectangle<int> bar, float level, float peak);
    void drawSegmentedBar (juce::Graphics&, juce::Rectangle<int> row, float level, float peak);
    bool advanceChannel (int channel);

    float levelDb[2] { -60.0f, -60.0f };
    float displayLevel[2] { 0.0f, 0.0f };
    float peakLevel[2] { 0.0f, 0.0f };
    int peakHoldTicks[2] { 0, 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};
}
