#include "Lv2Checks.h"

#include "ExpectedParameters.h"
#include "Lv2Host.h"
#include "OutputBound.h"
#include "TestSignal.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>

namespace Tarnwhelm::Conformance
{
namespace
{
constexpr double sampleRates[] { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 1234.5678, 1234567.8 };
constexpr const char* pluginUri = "https://kelvadi.com/plugins/tarnwhelm";
constexpr int changesPerRun = 2;
constexpr float switchOnProbability = 0.08f;

bool isSwitch (const Lv2Parameter& parameter)
{
    return parameter.uri.endsWith ("bypass") || parameter.uri.endsWith ("_solo") || parameter.uri.endsWith ("_mute");
}

// Every parameter gets a new value in each run call, at a random frame inside it.
std::vector<Lv2ParameterChange> randomChanges (const std::vector<Lv2Parameter>& parameters, int numSamples, juce::Random& random)
{
    std::vector<Lv2ParameterChange> changes;

    for (int frameSlot = 0; frameSlot < changesPerRun; ++frameSlot)
    {
        const auto frame = numSamples * frameSlot / changesPerRun;

        for (int index = 0; index < (int) parameters.size(); ++index)
        {
            const auto& parameter = parameters[(size_t) index];
            const auto value = isSwitch (parameter) ? (random.nextFloat() < switchOnProbability ? 1.0f : 0.0f)
                                                    : juce::jmap (random.nextFloat(), parameter.minimum, parameter.maximum);
            changes.push_back ({ frame, index, value });
        }
    }

    return changes;
}
}

Lv2Checks::Lv2Checks (CheckReport& checkReport, const ConformanceOptions& conformanceOptions)
    : report (checkReport), options (conformanceOptions)
{
}

void Lv2Checks::run()
{
    checkDescription();

    for (const auto sampleRate : sampleRates)
        runAutomatedAudio (sampleRate);
}

float Lv2Checks::expectedDefault (const juce::String& parameterUri)
{
    const auto id = parameterUri.fromLastOccurrenceOf (":", false, false);

    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (reference.parameters.getParameter (id)))
        return parameter->convertFrom0to1 (parameter->getDefaultValue());

    return std::numeric_limits<float>::quiet_NaN();
}

void Lv2Checks::checkDescription()
{
    Lv2Host host (options.lv2Bundle, 48000.0, maximumBlockSize);

    if (! report.check ("lv2: effect instantiated from " + options.lv2Bundle.getFullPathName(), host.isLoaded()))
        return;

    report.addInstances (1);
    report.check ("lv2: name Tarnwhelm", host.getName() == "Tarnwhelm", host.getName());
    report.check ("lv2: plug-in URI " + juce::String (pluginUri), host.getPluginUri() == pluginUri, host.getPluginUri());
    report.check ("lv2: 2 audio inputs, 2 audio outputs",
                  host.countPorts (LILV_URI_AUDIO_PORT, true) == 2 && host.countPorts (LILV_URI_AUDIO_PORT, false) == 2);
    report.check ("lv2: one control atom port each way",
                  host.countPorts (LV2_ATOM__AtomPort, true) == 1 && host.countPorts (LV2_ATOM__AtomPort, false) == 1);

    juce::StringArray expectedNames, problems;

    for (const auto& expected : getExpectedParameters())
        expectedNames.add (expected.name);

    for (const auto& parameter : host.getParameters())
    {
        const auto expected = expectedDefault (parameter.uri);

        if (! expectedNames.contains (parameter.label) || ! (std::abs (parameter.defaultValue - expected) < 1.0e-4f))
            problems.add (parameter.uri + " \"" + parameter.label + "\" default " + juce::String (parameter.defaultValue));

        expectedNames.removeString (parameter.label);
    }

    report.check ("lv2: 34 writable parameters with names and defaults",
                  host.getParameters().size() == 34 && expectedNames.isEmpty() && problems.isEmpty(),
                  problems.joinIntoString (", ") + " missing: " + expectedNames.joinIntoString (", "));

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    host.run (buffer, 64, {});
    report.check ("lv2: latency port reports 0", host.getReportedLatency() == 0.0f, juce::String (host.getReportedLatency()));
}

void Lv2Checks::runAutomatedAudio (double sampleRate)
{
    Lv2Host host (options.lv2Bundle, sampleRate, maximumBlockSize);
    const auto rateText = juce::String (sampleRate, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " Hz";

    if (! report.check ("lv2: instance at " + rateText, host.isLoaded()))
        return;

    report.addInstances (1);
    TestSignal signal (sampleRate);
    juce::Random random ((juce::int64) sampleRate);
    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    juce::String violation;
    const auto totalSamples = (juce::int64) (options.secondsPerRate * sampleRate);

    for (juce::int64 done = 0; done < totalSamples && violation.isEmpty();)
    {
        const auto n = random.nextInt ({ 1, maximumBlockSize + 1 });
        const auto changes = randomChanges (host.getParameters(), n, random);
        signal.fill (buffer, n);
        host.run (buffer, n, changes);
        violation = OutputBound::findViolation (buffer, 2, n);
        report.addAutomationEvents ((juce::int64) changes.size());
        report.addBlocks (1);
        done += n;
    }

    report.check ("lv2: " + juce::String (options.secondsPerRate) + " s automated at " + rateText
                      + ", parameters changed inside every run call, finite and within ±" + juce::String (OutputBound::limit),
                  violation.isEmpty(), violation);
}
}
