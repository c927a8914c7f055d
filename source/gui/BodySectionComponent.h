#pragma once

#include "gui/KnobSectionComponent.h"
#include "gui/RootSettingWatcher.h"

namespace Tarnwhelm
{
/** "BODY": the tone controls Tilt, Body and Air, and in its title row the two listening
    switches, Auto Gain and Delta. */
class BodySectionComponent : public KnobSectionComponent
{
public:
    enum Knob { tiltKnob, bodyKnob, airKnob };

    explicit BodySectionComponent (juce::AudioProcessorValueTreeState&);
    ~BodySectionComponent() override;

    void resized() override;

    juce::ToggleButton& getAutoGainButton()  { return autoGainButton; }
    juce::ToggleButton& getDeltaButton()     { return deltaButton; }

    /** Called with the state the user clicks the switch to; Auto Gain shows the tree's setting. */
    std::function<void (bool)> onAutoGainChosen;
    std::function<void (bool)> onDeltaChosen;

private:
    void addSwitch (juce::ToggleButton&, std::function<void (bool)>& onChosen, const juce::String& hint);
    void showAutoGainFromTree();

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::ToggleButton autoGainButton { "Auto Gain" };
    juce::ToggleButton deltaButton { "Delta" };
    RootSettingWatcher autoGainWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BodySectionComponent)
};
}
