/*
 * Checks the processor's parameter layout as a host sees it: order, identifiers, names, ranges and
 * defaults against the shared expected table, the band type's choices, the LV2 units, the text
 * shown for values and read back from typed text, and how switches snap. Each test builds its own
 * TarnwhelmProcessor, so no state carries between tests. Parameters are reached by index through
 * getParameters where order matters, and by identifier through the parameters tree otherwise.
 */
#include "processor/ParameterIDs.h"
#include "processor/ParameterLayout.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/ExpectedParameters.h"

#include <gtest/gtest.h>

#include <map>

namespace Tarnwhelm
{
namespace
{
TEST (ParameterLayout, HasTheThirtyFourParametersInHostOrder)
{
    TarnwhelmProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto& expected = Testing::getExpectedParameters();
    // Both counts are asserted before the loop, so the index can never run past either list.
    ASSERT_EQ (parameters.size(), 34);
    ASSERT_EQ (expected.size(), 34u);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        // A parameter that is not ranged casts to null, and the assertion stops the test before
        // its range is read.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();

        EXPECT_EQ (parameter->paramID, expected[i].id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (64), expected[i].name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_FLOAT_EQ (range.start, expected[i].minimum);
        EXPECT_FLOAT_EQ (range.end, expected[i].maximum);
        EXPECT_FLOAT_EQ (range.interval, expected[i].interval);
        EXPECT_FLOAT_EQ (range.skew, expected[i].skew);
        // The default is stored normalised, so it is mapped back into plain units before
        // comparing; the 1e-4 tolerance absorbs round-off in that mapping.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected[i].defaultValue, 1.0e-4f);
    }
}

TEST (ParameterLayout, BandTypeOffersTheSixCurves)
{
    TarnwhelmProcessor processor;
    // The choice order fixes the stored index: the text tests below rely on index 3 being Fuzz and
    // index 5 being Wavefolder.
    auto* type = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (ParameterIDs::bandType (3)));
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (type->choices, juce::StringArray ({ "Tape", "Tube", "Overdrive", "Fuzz", "Digital", "Wavefolder" }));
}

// LV2 hosts show the unit beside their own number: dB and Hz where the text shows them, nothing
// for the fractions shown as percentages.
TEST (ParameterLayout, NamesTheLv2UnitOfGainsAndFrequencies)
{
    // Only the parameters listed here may report a unit. For every other parameter, both sides of
    // the comparison below fall back to an empty string.
    const std::map<juce::String, juce::String> units {
        { "inputGain", "http://lv2plug.in/ns/extensions/units#db" },
        { "outputGain", "http://lv2plug.in/ns/extensions/units#db" },
        { "crossover1", "http://lv2plug.in/ns/extensions/units#hz" },
        { "crossover2", "http://lv2plug.in/ns/extensions/units#hz" },
        { "crossover3", "http://lv2plug.in/ns/extensions/units#hz" },
        { "band0_output", "http://lv2plug.in/ns/extensions/units#db" },
        { "band1_output", "http://lv2plug.in/ns/extensions/units#db" },
        { "band2_output", "http://lv2plug.in/ns/extensions/units#db" },
        { "band3_output", "http://lv2plug.in/ns/extensions/units#db" },
    };
    TarnwhelmProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        SCOPED_TRACE (id);
        const auto* withUnit = dynamic_cast<juce::LV2ParameterUnit*> (parameter);
        const auto expected = units.find (id);
        // A parameter without the unit interface and a parameter whose unit is empty compare the
        // same way, since both give an empty string.
        EXPECT_EQ (withUnit != nullptr ? withUnit->getLV2Unit() : juce::String(), expected != units.end() ? expected->second : juce::String());
    }
}

// One row for either direction of conversion: the value is in plain units and the text is what the
// host shows or the user types.
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// Lets gtest print a readable case when a parameterised test fails.
void PrintTo (const TextCase& textCase, std::ostream* os)
{
    *os << textCase.id << " " << textCase.value << " \"" << textCase.text << "\"";
}

class ValueToText : public testing::TestWithParam<TextCase> {};

TEST_P (ValueToText, ShowsTheValueInItsUnit)
{
    TarnwhelmProcessor processor;
    auto* parameter = processor.parameters.getParameter (GetParam().id);
    // getText takes a normalised value, so the plain value is mapped first: mix 0.12 becomes
    // "12%", and crossover3 at 1000 Hz shows "1.0 kHz" while crossover2 at 1000 Hz shows "1000
    // Hz".
    EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (GetParam().value), 64), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (ParameterText, ValueToText, testing::Values (
    TextCase { "mix", 0.12f, "12%" },
    TextCase { "mix", 1.0f, "100%" },
    TextCase { "band0_drive", 0.0f, "0%" },
    TextCase { "tilt", -1.0f, "-100%" },
    TextCase { "tilt", -0.35f, "-35%" },
    TextCase { "inputGain", -3.5f, "-3.5 dB" },
    TextCase { "band2_output", 0.0f, "0.0 dB" },
    TextCase { "crossover1", 199.0f, "199 Hz" },
    TextCase { "crossover2", 1000.0f, "1000 Hz" },
    TextCase { "crossover3", 12345.0f, "12.3 kHz" },
    TextCase { "crossover3", 5000.0f, "5.0 kHz" },
    TextCase { "crossover3", 1000.0f, "1.0 kHz" },
    TextCase { "band1_type", 3.0f, "Fuzz" }));

class TextToValue : public testing::TestWithParam<TextCase> {};

TEST_P (TextToValue, ReadsTypedText)
{
    TarnwhelmProcessor processor;
    auto* parameter = processor.parameters.getParameter (GetParam().id);
    // getValueForText gives a normalised value, which is mapped back into plain units. "99 dB" on
    // outputGain reads 24, the top of its range; "250" with no unit reads as hertz, and "5k" reads
    // as kilohertz.
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (GetParam().text)), GetParam().value, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (ParameterText, TextToValue, testing::Values (
    TextCase { "mix", 0.12f, "12%" },
    TextCase { "tilt", -0.35f, "-35%" },
    TextCase { "outputGain", -3.5f, "-3.5 dB" },
    TextCase { "outputGain", 24.0f, "99 dB" },
    TextCase { "crossover1", 250.0f, "250 Hz" },
    TextCase { "crossover1", 250.0f, "250" },
    TextCase { "crossover2", 1500.0f, "1.5 kHz" },
    TextCase { "crossover3", 5000.0f, "5.0 kHz" },
    TextCase { "crossover3", 12300.0f, "12.3 kHz" },
    TextCase { "crossover3", 5000.0f, "5k" },
    TextCase { "crossover3", 8000.0f, "8000 Hz" },
    TextCase { "band3_type", 5.0f, "Wavefolder" }));

// The formatters are called directly with values off the parameters' intervals. hertzText drops
// the fraction (199.6 gives 199), percentText rounds (12.6 gives 13), kilohertzText falls back to
// hertz below 1000, and decibelText keeps the minus sign of a value that rounds to zero.
TEST (ParameterText, FormatsUnsnappedValuesAsTheyStand)
{
    EXPECT_EQ (hertzText (199.6f), "199 Hz");
    EXPECT_EQ (kilohertzText (12345.0f), "12.3 kHz");
    EXPECT_EQ (kilohertzText (999.6f), "999 Hz");
    EXPECT_EQ (percentText (0.126f), "13%");
    EXPECT_EQ (decibelText (-0.04f), "-0.0 dB");
}

TEST (ParameterText, CrossoverTextRoundTripsThroughTheHost)
{
    TarnwhelmProcessor processor;
    auto* crossover = processor.parameters.getParameter (ParameterIDs::crossover3);

    for (auto hz : { 1000.0f, 4321.0f, 12345.0f, 20000.0f })
    {
        const auto text = crossover->getText (crossover->convertTo0to1 (hz), 64);
        // The kHz text keeps one decimal, so a round trip loses up to 50 Hz. For example, 4321
        // shows "4.3 kHz" and reads back 4300, and 12345 reads back 12300, off by 45.
        EXPECT_NEAR (crossover->convertFrom0to1 (crossover->getValueForText (text)), hz, 50.0f) << text;
    }
}

// The normalised value written to a switch and the value it must report afterwards.
struct SwitchCase
{
    float written;
    float readBack;
};

void PrintTo (const SwitchCase& switchCase, std::ostream* os)
{
    *os << switchCase.written << " reads " << switchCase.readBack;
}

class SwitchValue : public testing::TestWithParam<SwitchCase> {};

TEST_P (SwitchValue, ReadsBackExactlyOnOrOff)
{
    TarnwhelmProcessor processor;
    auto* solo = processor.parameters.getParameter (ParameterIDs::bandSolo (1));
    solo->setValueNotifyingHost (GetParam().written);
    // The comparison is exact. Writes of 0.5 and above read back as 1, and writes below 0.5 read
    // back as 0.
    EXPECT_EQ (solo->getValue(), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P (BooleanParameter, SwitchValue, testing::Values (
    SwitchCase { 0.7f, 1.0f }, SwitchCase { 0.3f, 0.0f }, SwitchCase { 0.5f, 1.0f }, SwitchCase { 1.0f, 1.0f }));
}
}
