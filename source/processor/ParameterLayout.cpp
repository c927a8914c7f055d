/*
 * Builds the effect's 34 host parameters and the text forms they show and parse: seven global
 * controls, six per band for four bands, then three tone controls, added in that order. Each
 * continuous parameter goes through makeFloat, which attaches a value-to-text function, a
 * text-to-value function and an LV2 unit. Switches are a bool type that reads back only 0 or 1.
 * The text functions are also declared in the header, so other code can show values the same way
 * the parameters do.
 */
#include "processor/ParameterLayout.h"

#include "dsp/BandLayout.h"
#include "processor/FloatParameterWithUnit.h"
#include "processor/ParameterIDs.h"

namespace Tarnwhelm
{
namespace
{
    /** A switch that reads back exactly 0 or 1, whatever in-between value a host wrote. */
    class BooleanParameter : public juce::AudioParameterBool
    {
    public:
        using juce::AudioParameterBool::AudioParameterBool;

        // get() is true from half-way up, so a host that writes 0.7 reads back 1 and one that
        // writes 0.3 reads back 0.
        float getValue() const override
        {
            return get() ? 1.0f : 0.0f;
        }
    };

    using FloatAttributes = juce::AudioParameterFloatAttributes;
    using ValueToText = std::function<juce::String (float, int)>;
    using TextToValue = std::function<float (const juce::String&)>;

    // Reads the number at the start of the text and ignores what follows, so "-3.5 dB" gives -3.5.
    float leadingNumber (const juce::String& text)  { return (float) text.getDoubleValue(); }

    // "12%" gives 12, then 0.12, the fraction the parameter stores.
    float percentFromText (const juce::String& text)  { return leadingNumber (text) / 100.0f; }

    // Adapts a formatter that takes only a value to the framework's signature, ignoring the
    // maximum length the framework passes.
    ValueToText withoutLength (juce::String (*format) (float))
    {
        return [format] (float value, int) { return format (value); };
    }

    // Every parameter carries version hint 1.
    juce::ParameterID idFor (const juce::String& id)  { return { id, 1 }; }

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                          juce::NormalisableRange<float> range, float defaultValue,
                                                          ValueToText toText, TextToValue fromText, const char* unit)
    {
        // Every float parameter is created as a FloatParameterWithUnit, even when its unit is
        // empty.
        return std::make_unique<FloatParameterWithUnit> (idFor (id), name, range, defaultValue,
                                                         FloatAttributes().withStringFromValueFunction (std::move (toText))
                                                                          .withValueFromStringFunction (std::move (fromText)),
                                                         unit);
    }

    std::unique_ptr<juce::AudioParameterFloat> makeDecibels (const juce::String& id, const juce::String& name)
    {
        // Runs from -24 to +24 dB in 0.1 dB steps, starting at 0 dB.
        return makeFloat (id, name, { -24.0f, 24.0f, 0.1f }, 0.0f, withoutLength (decibelText), leadingNumber,
                          FloatParameterWithUnit::decibels);
    }

    // Fractions shown as percentages: the LV2 unit vocabulary's percent runs to 100, not 1.
    std::unique_ptr<juce::AudioParameterFloat> makePercent (const juce::String& id, const juce::String& name,
                                                            float minimum, float defaultValue)
    {
        // Runs from the given minimum up to 1 in steps of 0.01; the empty unit means no LV2 unit
        // is named.
        return makeFloat (id, name, { minimum, 1.0f, 0.01f }, defaultValue, withoutLength (percentText), percentFromText, "");
    }

    std::unique_ptr<juce::AudioParameterFloat> makeCrossover (const juce::String& id, const juce::String& name,
                                                              const BandLayout::CrossoverRange& range, juce::String (*format) (float))
    {
        // The skew of 0.3 spreads the lower frequencies over more of the control's travel; the
        // step is 1 Hz.
        return makeFloat (id, name, { range.minimumHz, range.maximumHz, 1.0f, 0.3f }, range.defaultHz, withoutLength (format),
                          crossoverValueFromText, FloatParameterWithUnit::hertz);
    }

    std::unique_ptr<BooleanParameter> makeSwitch (const juce::String& id, const juce::String& name)
    {
        // Every switch starts off.
        return std::make_unique<BooleanParameter> (idFor (id), name, false);
    }

    void addBandParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, int band)
    {
        using namespace ParameterIDs;
        // Shown names count from 1, so band index 0 appears as "Band 1".
        const auto name = "Band " + juce::String (band + 1);

        // Adds six parameters per band in a fixed order: drive, type, output, feedback, solo and
        // mute; the type choice starts at the first saturation type.
        layout.add (makePercent (bandDrive (band), name + " Drive", 0.0f, 0.0f),
                    std::make_unique<juce::AudioParameterChoice> (idFor (bandType (band)), name + " Type", saturationTypeNames(), 0),
                    makeDecibels (bandOutput (band), name + " Output"),
                    makePercent (bandFeedback (band), name + " Feedback", 0.0f, 0.0f),
                    makeSwitch (bandSolo (band), name + " Solo"),
                    makeSwitch (bandMute (band), name + " Mute"));
    }
}

// Always shows one decimal: -3.5 gives "-3.5 dB" and 0 gives "0.0 dB".
juce::String decibelText (float value)  { return juce::String (value, 1) + " dB"; }
// Rounds to a whole percent: 0.123 gives "12%" and -1 gives "-100%".
juce::String percentText (float value)  { return juce::String (juce::roundToInt (value * 100.0f)) + "%"; }
// Cuts off any fraction rather than rounding, so 199.9 gives "199 Hz".
juce::String hertzText (float value)    { return juce::String ((int) value) + " Hz"; }

juce::String kilohertzText (float value)
{
    // 12345 gives "12.3 kHz", and 999 falls through to "999 Hz".
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, 1) + " kHz";

    return hertzText (value);
}

float crossoverValueFromText (const juce::String& text)
{
    const auto number = leadingNumber (text);
    // Strips the number's characters from the front, leaving the unit: "5.0 kHz" leaves "khz",
    // "250 Hz" leaves "hz", and "5k" leaves "k".
    const auto unit = text.trimStart().trimCharactersAtStart ("+-0123456789.eE").trim().toLowerCase();
    // Only a unit starting with k scales the number, so "5k" gives 5000 Hz while "250 Hz" and
    // plain "250" stay 250.
    return unit.startsWithChar ('k') ? number * 1000.0f : number;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace ParameterIDs;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Adding parameters in this order sets the order hosts see: the seven global controls first,
    // with the top crossover shown in kHz.
    layout.add (makeDecibels (inputGain, "Input Gain"),
                makeDecibels (outputGain, "Output Gain"),
                makePercent (mix, "Mix", 0.0f, 1.0f),
                makeSwitch (bypass, "Bypass"),
                makeCrossover (crossover1, "Crossover 1", BandLayout::crossoverRanges[0], hertzText),
                makeCrossover (crossover2, "Crossover 2", BandLayout::crossoverRanges[1], hertzText),
                makeCrossover (crossover3, "Crossover 3", BandLayout::crossoverRanges[2], kilohertzText));

    // The band parameters come after the crossovers, band 0 first, adding 24 in all.
    for (int band = 0; band < BandLayout::numBands; ++band)
        addBandParameters (layout, band);

    // Tilt alone reaches down to -1, so it can lean either way; body and air start half-way.
    layout.add (makePercent (tilt, "Tilt", -1.0f, 0.0f),
                makePercent (body, "Body", 0.0f, 0.5f),
                makePercent (air, "Air", 0.0f, 0.5f));

    return layout;
}
}
