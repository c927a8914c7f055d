#pragma once

#include "gui/KnobSectionComponent.h"

namespace Tarnwhelm
{
/** "BODY": the tone controls Tilt, Body and Air. */
class BodySectionComponent : public KnobSectionComponent
{
public:
    enum Knob { tiltKnob, bodyKnob, airKnob };

    explicit BodySectionComponent (juce::AudioProcessorValueTreeState&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BodySectionComponent)
};
}
