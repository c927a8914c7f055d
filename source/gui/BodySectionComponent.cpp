#include "gui/BodySectionComponent.h"

#include "processor/ParameterIDs.h"

namespace Tarnwhelm
{
BodySectionComponent::BodySectionComponent (juce::AudioProcessorValueTreeState& parameters)
    : KnobSectionComponent (parameters, "BODY",
                            { { { ParameterIDs::tilt, "Tilt", "Tilt - Shift tonal balance dark/bright", 0 },
                                { ParameterIDs::body, "Body", "Body - Add or remove low-mid warmth", 1 },
                                { ParameterIDs::air, "Air", "Air - Add or remove high frequency shimmer", 2 } } })
{
}
}
