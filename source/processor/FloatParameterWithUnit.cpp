/*
 * Holds a float parameter together with an LV2 unit IRI, which it hands back as its LV2 unit.
 */
#include "processor/FloatParameterWithUnit.h"

namespace Tarnwhelm
{
// The unit is taken by value and moved in, so the constructor doesn't copy it a second time.
FloatParameterWithUnit::FloatParameterWithUnit (const juce::ParameterID& id, const juce::String& name,
                                                juce::NormalisableRange<float> range, float defaultValue,
                                                const juce::AudioParameterFloatAttributes& attributes, juce::String unitIri)
    : juce::AudioParameterFloat (id, name, range, defaultValue, attributes),
      unit (std::move (unitIri))
{
}

// Hands back the IRI as given; an empty one means no unit.
juce::String FloatParameterWithUnit::getLV2Unit() const
{
    return unit;
}
}
