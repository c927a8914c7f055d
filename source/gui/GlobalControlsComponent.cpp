#include "gui/GlobalControlsComponent.h"

#include "processor/ParameterIDs.h"

namespace Tarnwhelm
{
GlobalControlsComponent::GlobalControlsComponent (juce::AudioProcessorValueTreeState& parameters)
    : KnobSectionComponent (parameters, "GLOBAL",
                            { { { ParameterIDs::inputGain, "Input", "Input Gain - Adjust input level before saturation", 0 },
                                { ParameterIDs::outputGain, "Output", "Output Gain - Adjust output level after saturation", 2 },
                                { ParameterIDs::mix, "Mix", "Mix - Blend between dry and saturated signal", 1 } } })
{
    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, ParameterIDs::bypass, bypassButton);
    watchControl (bypassButton, "Bypass - Pass audio through unprocessed");
}

GlobalControlsComponent::~GlobalControlsComponent()
{
    bypassButton.removeMouseListener (this);
}

void GlobalControlsComponent::resized()
{
    KnobSectionComponent::resized();
    bypassButton.setBounds (getWidth() - 84, 8, 68, 22);
}
}
