#pragma once

#include "gui/KnobSectionComponent.h"

namespace Tarnwhelm
{
/** "GLOBAL": Input gain, Mix and Output gain knobs and the Bypass switch. */
class GlobalControlsComponent : public KnobSectionComponent
{
public:
    enum Knob { inputKnob, outputKnob, mixKnob };

    explicit GlobalControlsComponent (juce::AudioProcessorValueTreeState&);
    ~GlobalControlsComponent() override;

    void resized() override;

    juce::ToggleButton& getBypassButton()  { return bypassButton; }

private:
    juce::ToggleButton bypassButton { "Bypass" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalControlsComponent)
};
}
