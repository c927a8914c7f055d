#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tarnwhelm
{
/** A continuous parameter that names the unit of its values for LV2 hosts (units:unit), which
    then show the unit and a fitting scale beside their own number. Its text already carries the
    unit, so the parameter's label stays empty. */
class FloatParameterWithUnit : public juce::AudioParameterFloat,
                               public juce::LV2ParameterUnit
{
public:
    /** unitIri: a unit of the LV2 units vocabulary, or empty for none. */
    FloatParameterWithUnit (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range,
                            float defaultValue, const juce::AudioParameterFloatAttributes& attributes, juce::String unitIri);

    juce::String getLV2Unit() const override;

    static constexpr const char* decibels = "http://lv2plug.in/ns/extensions/units#db";
    static constexpr const char* hertz = "http://lv2plug.in/ns/extensions/units#hz";

private:
    const juce::String unit;
};
}
