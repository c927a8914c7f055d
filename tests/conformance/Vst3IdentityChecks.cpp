/*
 * Checks that the hosted VST3 presents the expected identity: description and module exports,
 * latency, tail, editor, MIDI flags, bus layouts, parameter names and defaults, and value-to-text
 * round trips. run reads the description from the host before any instance exists, then creates
 * one instance at 48 kHz with blocks of 512 and hands it to the remaining checks in turn. If
 * creation fails, only the description checks and that failure are reported. Round-trip errors are
 * measured in real units through the ranges of the TarnwhelmProcessor held as the reference
 * member.
 */
#include "Vst3IdentityChecks.h"

#include "ModuleExports.h"
#include "RandomAutomation.h"
#include "support/ExpectedParameters.h"

namespace Tarnwhelm::Conformance
{
namespace
{
// Upper bound of the probing loop, which includes it: 201 values per parameter, 0 and 1 followed
// by 199 random ones.
constexpr int valuesPerParameter = 200;

// Asks about one input bus of the given set with one output bus of the given set, as a query that
// leaves the instance's current layout alone.
bool supports (juce::AudioPluginInstance& instance, const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return instance.checkBusesLayoutSupported (layout);
}
}

Vst3IdentityChecks::Vst3IdentityChecks (Vst3Host& vst3Host, CheckReport& checkReport)
    : host (vst3Host), report (checkReport)
{
}

void Vst3IdentityChecks::run()
{
    checkDescription();
    auto instance = host.createInstance (48000.0, 512);

    // Without an instance nothing else can be checked, so the host's error text is attached and
    // the run ends here.
    if (! report.check ("vst3: instance created", instance != nullptr, host.getError()))
        return;

    report.addInstances (1);
    report.check ("vst3: latency 0 samples", instance->getLatencySamples() == 0);
    report.check ("vst3: tail 0 s", instance->getTailLengthSeconds() == 0.0);
    report.check ("vst3: has an editor", instance->hasEditor());
    report.check ("vst3: no MIDI in or out", ! instance->acceptsMidi() && ! instance->producesMidi());
    checkBusLayouts (*instance);
    checkParameterList (*instance);
    checkTextRoundTrips (*instance);
}

void Vst3IdentityChecks::checkDescription()
{
    const auto& description = host.getDescription();
    report.check ("vst3: name Tarnwhelm", description.name == "Tarnwhelm", description.name);
    report.check ("vst3: vendor Tarnwhelm", description.manufacturerName == "Tarnwhelm", description.manufacturerName);
    report.check ("vst3: version 1.0.5", description.version == "1.0.5", description.version);
    report.check ("vst3: category Fx, not an instrument",
                  description.category.startsWith ("Fx") && ! description.isInstrument, description.category);
    report.check ("vst3: stereo in, stereo out",
                  description.numInputChannels == 2 && description.numOutputChannels == 2);

    juce::String error;
    // The module file is read straight from the path in the description; any reading error is
    // prefixed to the symbol list in the failure detail.
    const auto exports = findExportedSymbols (juce::File (description.fileOrIdentifier), error);
    report.check ("vst3: the module exports only GetPluginFactory, ModuleEntry and ModuleExit",
                  exports == juce::StringArray { "GetPluginFactory", "ModuleEntry", "ModuleExit" },
                  error + exports.joinIntoString (" "));
}

void Vst3IdentityChecks::checkBusLayouts (juce::AudioPluginInstance& instance)
{
    // Only an inactive VST3 answers layout questions itself.
    instance.releaseResources();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    report.check ("vst3: one input bus, one output bus",
                  instance.getBusCount (true) == 1 && instance.getBusCount (false) == 1);
    report.check ("vst3: stereo to stereo accepted", supports (instance, stereo, stereo));
    report.check ("vst3: mono to mono accepted", supports (instance, mono, mono));
    report.check ("vst3: mono to stereo refused", ! supports (instance, mono, stereo));
    report.check ("vst3: stereo to mono refused", ! supports (instance, stereo, mono));
}

void Vst3IdentityChecks::checkParameterList (juce::AudioPluginInstance& instance)
{
    const auto& parameters = instance.getParameters();
    const auto& expected = Testing::getExpectedParameters();

    // The VST3 client appends its own host bypass after the effect's parameters.
    if (! report.check ("vst3: 34 parameters (+ the client's host bypass)", parameters.size() == 35,
                        juce::String (parameters.size())))
        return;

    // Walks the expected list rather than all 35 entries, so the client's bypass at the end is
    // never compared with an expected entry.
    for (int index = 0; index < (int) expected.size(); ++index)
    {
        auto& parameter = *parameters[index];
        const auto name = parameter.getName (64);
        // The default is compared as the text the plugin displays for it, so expected defaults are
        // display strings.
        const auto defaultText = parameter.getText (parameter.getDefaultValue(), 64);
        report.check ("vst3: parameter " + juce::String (index) + " \"" + expected[(size_t) index].name + "\", default "
                          + expected[(size_t) index].defaultText,
                      name == expected[(size_t) index].name && defaultText == expected[(size_t) index].defaultText
                          && parameter.isAutomatable(),
                      name + ", " + defaultText);
    }
}

void Vst3IdentityChecks::checkTextRoundTrips (juce::AudioPluginInstance& instance)
{
    const auto& parameters = instance.getParameters();

    // Probes the first RandomAutomation::numParameters parameters, naming each failure by its
    // hosted name.
    for (int index = 0; index < RandomAutomation::numParameters; ++index)
    {
        const auto error = findTextRoundTripError (*parameters[index], index);
        report.check ("vst3: value -> text -> value of " + parameters[index]->getName (64), error.isEmpty(), error);
    }
}

float Vst3IdentityChecks::realValue (int index, float normalised) const
{
    // Ranges come from the reference processor, since the hosted parameter gives only normalised
    // values; the dynamic_cast throws std::bad_cast if that parameter is not a
    // RangedAudioParameter.
    const auto& range = dynamic_cast<juce::RangedAudioParameter&> (*reference.getParameters()[index]).getNormalisableRange();
    // Snapping makes stepped ranges compare the value the effect would actually use, not a point
    // between steps.
    return range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

juce::String Vst3IdentityChecks::findTextRoundTripError (juce::AudioProcessorParameter& parameter, int index)
{
    const auto& expected = Testing::getExpectedParameters()[(size_t) index];
    // Seeding with index + 1 gives each parameter its own repeatable sequence, so a failure
    // reproduces on the next run.
    juce::Random random (index + 1);

    for (int i = 0; i <= valuesPerParameter; ++i)
    {
        // The two ends of the range are probed first, before random values.
        const auto value = i == 0 ? 0.0f : (i == 1 ? 1.0f : random.nextFloat());
        const auto text = parameter.getText (value, 64);
        // A value passes when its text, parsed and shown again, gives the same text and the parsed
        // value lands within tolerance in real units.
        const auto readBack = parameter.getValueForText (text);
        const auto textAgain = parameter.getText (readBack, 64);
        const auto real = realValue (index, value);
        const auto realReadBack = realValue (index, readBack);
        // Parameter 6 below 1000 is held to a precision of 1 instead of its listed textPrecision.
        const auto precision = (index == 6 && real < 1000.0f) ? 1.0f : expected.textPrecision;
        // Tolerance grows with magnitude: with precision 0.1 and a real value of 5000 it is 0.1 +
        // 0.5 = 0.6.
        const auto tolerance = precision + 1.0e-4f * std::abs (real);

        // Stops at the first failing value, describing it as real value, text, read-back value and
        // the text shown again.
        if (textAgain != text || std::abs (real - realReadBack) > tolerance)
            return juce::String (real) + " -> \"" + text + "\" -> " + juce::String (realReadBack)
                 + " (\"" + textAgain + "\")";
    }

    return {};
}
}
