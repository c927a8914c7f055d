#pragma once

#include "gui/EditableValueLabel.h"
#include "gui/ModifierAwareSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Tarnwhelm
{
/** A knob with its caption and value read-out, bound to one parameter. The owning section
    lays the three out; the attachment goes first when this is destroyed. */
class LabelledKnob
{
public:
    /** Makes the three children visible in the parent: knob, caption, value label. */
    void addTo (juce::Component& parent, const juce::String& captionText);

    /** Binds the knob to its parameter and the value label to the knob. */
    void attach (juce::AudioProcessorValueTreeState&, const juce::String& parameterID);

    /** Brightens the value label while its own knob is hovered. */
    void highlightIfHovered (const juce::Component* entered);

    ModifierAwareSlider knob;
    juce::Label caption;
    EditableValueLabel value;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
}
