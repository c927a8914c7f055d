/*
 * Puts a knob, its caption and its value label into a parent. It then binds the knob to one
 * parameter through a slider attachment and points the value label at that knob.
 */
#include "gui/LabelledKnob.h"

#include "gui/Palette.h"

namespace Tarnwhelm
{
void LabelledKnob::addTo (juce::Component& parent, const juce::String& captionText)
{
    parent.addAndMakeVisible (knob);

    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    parent.addAndMakeVisible (caption);

    value.setJustificationType (juce::Justification::centredLeft);
    value.setColour (juce::Label::textColourId, Palette::accent);
    parent.addAndMakeVisible (value);
}

void LabelledKnob::attach (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID)
{
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, parameterID, knob);
    value.slider = &knob;
    // The label opens for editing on double-click only, and losing focus commits the typed text
    // rather than discarding it.
    value.setEditable (false, true, false);
    value.updateFromSlider();
}

void LabelledKnob::highlightIfHovered (const juce::Component* entered)
{
    if (entered == &knob)
        value.setColour (juce::Label::textColourId, Palette::textBright);
}
}
