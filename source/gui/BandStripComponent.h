#pragma once

#include "gui/HoverHints.h"
#include "gui/LabelledKnob.h"
#include "gui/LevelMeterComponent.h"

#include <array>
#include <functional>

namespace Tarnwhelm
{
/** One band's column: Drive, Type, Output, Feedback, Solo, Mute and a slim level meter, in the
    band's colour. The controls follow their parameters through attachments. */
class BandStripComponent : public juce::Component,
                           public juce::Slider::Listener,
                           public juce::Timer
{
public:
    static constexpr int timerMilliseconds = 33;
    static constexpr float silentDb = -60.0f;

    BandStripComponent (juce::AudioProcessorValueTreeState&, int bandIndex, std::function<float()> levelSource);
    ~BandStripComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Feeds the band's level to the meter. */
    void timerCallback() override;

    /** Hover hint, passed on by the band row. */
    std::function<void (const juce::String&)> onStatusMessage;

    /** The painted band title, "LOW" to "HIGH". */
    static juce::String bandTitle (int bandIndex);

    /** The band's name in hints, "Low" to "High". */
    static juce::String bandHintName (int bandIndex);

    /** A band level (0..1) in dB for the meter; silence reads -60. */
    static float levelToMeterDb (float level);

    LabelledKnob& getDrive()  { return drive; }
    LabelledKnob& getOutput()  { return output; }
    LabelledKnob& getFeedback()  { return feedback; }
    juce::ComboBox& getTypeBox()  { return typeBox; }
    juce::TextButton& getSoloButton()  { return soloButton; }
    juce::TextButton& getMuteButton()  { return muteButton; }
    LevelMeterComponent& getMeter()  { return meter; }

private:
    void styleLabels();
    void setUpTypeBox (juce::AudioProcessorValueTreeState&);
    void setUpButton (juce::TextButton&, const char* role);
    void attachControls (juce::AudioProcessorValueTreeState&);
    void watchControls();
    void restoreValueColours();
    std::array<juce::Component*, 6> watchedControls();

    const int bandIndex;
    const std::function<float()> levelSource;
    const juce::Colour bandColour;
    const juce::Colour mutedBandColour;

    LabelledKnob drive, output, feedback;
    juce::ComboBox typeBox;
    juce::TextButton soloButton { "S" };
    juce::TextButton muteButton { "M" };
    LevelMeterComponent meter;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> typeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> soloAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> muteAttachment;

    HoverHints hints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandStripComponent)
};
}
