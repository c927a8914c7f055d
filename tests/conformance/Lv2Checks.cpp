/*
 * Runs conformance checks on the LV2 build of the effect through Lv2Host and records every result
 * in the CheckReport. run goes in a fixed order: the bundle's description on one instance, then
 * patch:Set announcements, then state round trips with factory presets, corrupt state and the
 * latency kept while disabled, and last a randomly automated audio run at each rate in
 * sampleRates. Each check makes its own hosts, so a failed instantiation ends only that check. The
 * reference TarnwhelmProcessor supplies defaults and value snapping to compare against, and the
 * helpers here build random changes, map changes between lilv's parameter orders and unwrap the
 * base64 state property.
 */
#include "Lv2Checks.h"

#include "BlockProcessing.h"
#include "FactoryPresetStates.h"
#include "ModuleExports.h"
#include "OutputBound.h"
#include "TestSignal.h"
#include "support/ExpectedParameters.h"

#include "dsp/Oversampler.h"
#include "processor/ParameterIDs.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>

#include <algorithm>

namespace Tarnwhelm::Conformance
{
namespace
{
// Each rate gets its own instance and automated run in run(). The list spans 1234.5678 Hz to
// 1234567.8 Hz, and two of the rates are not whole numbers.
constexpr double sampleRates[] { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 1234.5678, 1234567.8 };
constexpr const char* pluginUri = "https://kelvadi.com/plugins/tarnwhelm";
// The number of evenly spaced frame slots per run call in randomChanges. With 2 slots and a
// 300-sample call, changes land at frames 0 and 150.
constexpr int changesPerRun = 2;
// In each slot of randomChanges a switch is set on with this chance and off otherwise, so bypass,
// solo and mute stay off for most of an automated run.
constexpr float switchOnProbability = 0.08f;
// The rate used by the announcement, state and latency checks. render's test signal is built at
// this rate too.
constexpr double stateSampleRate = 48000.0;
constexpr int stateRoundTrips = 50;
// render produces this many blocks of maximumBlockSize. 200 × 512 gives 102400 samples per channel
// and instance.
constexpr int stateAudioBlocks = 200;

// A parameter counts as a switch only by its URI suffix, whatever range it declares.
// checkValueTypesAndUnits uses this to expect atom:Bool for it.
bool isSwitch (const Lv2Parameter& parameter)
{
    return parameter.uri.endsWith ("bypass") || parameter.uri.endsWith ("_solo") || parameter.uri.endsWith ("_mute");
}

bool isSolo (const Lv2Parameter& parameter)
{
    return parameter.uri.endsWith ("_solo");
}

// Returns the text after the last colon of the URI, which is looked up as a parameter ID in the
// reference processor. With no colon in the URI, JUCE returns the whole string.
juce::String parameterIdOf (const Lv2Parameter& parameter)
{
    return parameter.uri.fromLastOccurrenceOf (":", false, false);
}

// One new value for every parameter. Solos stay off: the effect resolves several solos later on
// its message thread, which would change the state between a save and the next.
std::vector<Lv2ParameterChange> randomSettings (const std::vector<Lv2Parameter>& parameters, juce::Random& random)
{
    std::vector<Lv2ParameterChange> changes;

    // The index stored in each change is the position in this host's parameter list, so the
    // changes only fit a host that lists parameters in this same order (see inOrderOf).
    for (int index = 0; index < (int) parameters.size(); ++index)
    {
        const auto& parameter = parameters[(size_t) index];
        // Switches get 0 or 1 with even odds. Continuous parameters get a uniform value across
        // minimum..maximum, so 0.25 on a 20..20000 range maps to 5015.
        const auto value = isSolo (parameter) ? 0.0f
                         : isSwitch (parameter) ? (float) random.nextInt (2)
                         : juce::jmap (random.nextFloat(), parameter.minimum, parameter.maximum);
        changes.push_back ({ 0, index, value });
    }

    return changes;
}

// The effect's state block inside what it stored: one base64 text property.
juce::MemoryBlock effectStateIn (const Lv2State& state)
{
    juce::MemoryBlock block;

    // Any other layout, such as two properties or a non-string type, gives an empty block.
    // checkState treats that as a failure and stops before using the helpers that need it.
    if (state.size() == 1 && state.front().type == LV2_ATOM__String)
        block.fromBase64Encoding (juce::String::fromUTF8 (static_cast<const char*> (state.front().value.getData()),
                                                          (int) state.front().value.getSize()));

    return block;
}

// Copies the key, type and flags of like and replaces only the first property's value. like must
// hold at least one property, which front() needs.
Lv2State asStoredState (const Lv2State& like, const juce::MemoryBlock& effectState)
{
    const auto text = effectState.toBase64Encoding();
    auto state = like;
    // The base64 text is stored with its terminating null byte, hence the +1.
    state.front().value = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return state;
}

// Both calls in checkState use seed 5 at stateSampleRate, so two instances receive the same input.
// The output is the concatenation of every processed block.
juce::AudioBuffer<float> render (Lv2Host& host, int numBlocks)
{
    TestSignal signal (stateSampleRate, 5);
    juce::AudioBuffer<float> block (2, Lv2Checks::maximumBlockSize), output (2, numBlocks * Lv2Checks::maximumBlockSize);

    for (int i = 0; i < numBlocks; ++i)
    {
        signal.fill (block, Lv2Checks::maximumBlockSize);
        // run replaces the block with the effect's output in place, and that output is what gets
        // copied out.
        host.run (block, Lv2Checks::maximumBlockSize, {});

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, i * Lv2Checks::maximumBlockSize, block, channel, 0, Lv2Checks::maximumBlockSize);
    }

    return output;
}

// Every parameter gets a new value in each run call, at a random frame inside it.
std::vector<Lv2ParameterChange> randomChanges (const std::vector<Lv2Parameter>& parameters, int numSamples, juce::Random& random)
{
    std::vector<Lv2ParameterChange> changes;

    // The outer loop runs over slots, so frames never decrease through the list. An atom sequence
    // needs its events in time order.
    for (int frameSlot = 0; frameSlot < changesPerRun; ++frameSlot)
    {
        // Integer division: for numSamples 7 the slots fall at frames 0 and 3, and for numSamples
        // 1 both fall at frame 0.
        const auto frame = numSamples * frameSlot / changesPerRun;

        for (int index = 0; index < (int) parameters.size(); ++index)
        {
            const auto& parameter = parameters[(size_t) index];
            // Each parameter gets changesPerRun changes per call, and the later one at the same
            // parameter wins. That makes 2 × 34 = 68 events for a 34-parameter list.
            const auto value = isSwitch (parameter) ? (random.nextFloat() < switchOnProbability ? 1.0f : 0.0f)
                                                    : juce::jmap (random.nextFloat(), parameter.minimum, parameter.maximum);
            changes.push_back ({ frame, index, value });
        }
    }

    return changes;
}

// The changes for the same parameters, indexed as another host lists them: lilv gives each world
// its own order.
std::vector<Lv2ParameterChange> inOrderOf (const std::vector<Lv2Parameter>& target, const std::vector<Lv2Parameter>& source,
                                           const std::vector<Lv2ParameterChange>& changes)
{
    std::vector<Lv2ParameterChange> reordered;

    for (const auto& change : changes)
    {
        // change.parameter indexes source. The URI then finds the matching position in target.
        const auto& uri = source[(size_t) change.parameter].uri;
        const auto position = std::find_if (target.begin(), target.end(), [&uri] (const auto& parameter) { return parameter.uri == uri; });

        // Changes whose URI is missing from target are dropped rather than reported.
        if (position != target.end())
            reordered.push_back ({ change.frame, (int) (position - target.begin()), change.value });
    }

    return reordered;
}
}

Lv2Checks::Lv2Checks (CheckReport& checkReport, const ConformanceOptions& conformanceOptions)
    : report (checkReport), options (conformanceOptions)
{
}

// The three single-instance checks come first. Each rate then runs on a fresh host, so automation
// from one rate never carries into the next.
void Lv2Checks::run()
{
    checkDescription();
    checkAnnouncedValues();
    checkState();

    for (const auto sampleRate : sampleRates)
        runAutomatedAudio (sampleRate);
}

float Lv2Checks::expectedDefault (const juce::String& parameterUri)
{
    const auto id = parameterUri.fromLastOccurrenceOf (":", false, false);

    // The default comes from the reference processor's normalised default, mapped back into
    // real-world units through its range.
    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (reference.parameters.getParameter (id)))
        return parameter->convertFrom0to1 (parameter->getDefaultValue());

    // NaN makes any comparison against it fail, so an unknown parameter always shows up as a
    // problem at the default check.
    return std::numeric_limits<float>::quiet_NaN();
}

float Lv2Checks::asStored (const Lv2Parameter& parameter, float value)
{
    // The 0..1 round trip applies the range's snapping. For a range from 0 with interval 1, a sent
    // 2.6 comes back as 3. Unknown IDs return the value unchanged.
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (reference.parameters.getParameter (parameterIdOf (parameter)));
    return ranged != nullptr ? ranged->convertFrom0to1 (ranged->convertTo0to1 (value)) : value;
}

void Lv2Checks::checkDescription()
{
    Lv2Host host (options.lv2Bundle, 48000.0, maximumBlockSize);

    // isLoaded also requires two audio inputs and two outputs, so a port layout failure stops the
    // whole description check here.
    if (! report.check ("lv2: effect instantiated from " + options.lv2Bundle.getFullPathName(), host.isLoaded()))
        return;

    report.addInstances (1);
    report.check ("lv2: name Tarnwhelm", host.getName() == "Tarnwhelm", host.getName());
    report.check ("lv2: plug-in URI " + juce::String (pluginUri), host.getPluginUri() == pluginUri, host.getPluginUri());
    report.check ("lv2: 2 audio inputs, 2 audio outputs",
                  host.countPorts (LILV_URI_AUDIO_PORT, true) == 2 && host.countPorts (LILV_URI_AUDIO_PORT, false) == 2);
    report.check ("lv2: one control atom port each way",
                  host.countPorts (LV2_ATOM__AtomPort, true) == 1 && host.countPorts (LV2_ATOM__AtomPort, false) == 1);

    // expectedNames is consumed as host parameters are matched by label. What remains afterwards
    // are expected names that no host parameter carries.
    juce::StringArray expectedNames, problems;

    for (const auto& expected : Testing::getExpectedParameters())
        expectedNames.add (expected.name);

    for (const auto& parameter : host.getParameters())
    {
        const auto expected = expectedDefault (parameter.uri);

        // Written as !(difference < tolerance) so that a NaN expected default fails. A label seen
        // a second time fails too, because the first match already removed it.
        if (! expectedNames.contains (parameter.label) || ! (std::abs (parameter.defaultValue - expected) < 1.0e-4f))
            problems.add (parameter.uri + " \"" + parameter.label + "\" default " + juce::String (parameter.defaultValue));

        expectedNames.removeString (parameter.label);
    }

    report.check ("lv2: 34 writable parameters with names and defaults",
                  host.getParameters().size() == 34 && expectedNames.isEmpty() && problems.isEmpty(),
                  problems.joinIntoString (", ") + " missing: " + expectedNames.joinIntoString (", "));

    checkScalePoints (host.getParameters());
    checkValueTypesAndUnits (host.getParameters());
    checkNoEmptyLinks();

    // The latency port is an output that the effect writes only during run, and the host starts it
    // at -1, so one silent 64-sample block must run before reading it.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    host.run (buffer, 64, {});
    report.check ("lv2: latency port reports 0", host.getReportedLatency() == 0.0f, juce::String (host.getReportedLatency()));

    juce::String error;
    const auto exports = findExportedSymbols (options.lv2Bundle, error);
    // StringArray equality compares element by element, so the exported names must match in this
    // order as well.
    report.check ("lv2: the module exports only lv2_descriptor and lv2ui_descriptor",
                  exports == juce::StringArray { "lv2_descriptor", "lv2ui_descriptor" }, error + exports.joinIntoString (" "));
}

// Hosts offer the scale points as the values to send, so each lies on the parameter's own range.
void Lv2Checks::checkScalePoints (const std::vector<Lv2Parameter>& parameters)
{
    // readScalePoints sorts points by value, which lets them be compared against names listed by
    // index. bandTypes[5] in the check name needs at least six type names.
    const auto bandTypes = saturationTypeNames();
    juce::StringArray problems;
    int bandTypeParameters = 0;

    for (const auto& parameter : parameters)
    {
        juce::StringArray points;

        for (const auto& point : parameter.scalePoints)
        {
            points.add (juce::String (point.value) + " " + point.label);

            // Written negated so that a NaN value also fails. A point missing rdf:value arrives as
            // -1, which lies below a range starting at 0.
            if (! (point.value >= parameter.minimum && point.value <= parameter.maximum))
                problems.add (parameter.label + ": " + points.strings.getLast() + " outside its range");
        }

        // Parameters whose ID ends in "_type" must carry exactly one point per band type, labelled
        // with the type names in index order. The check expects four such parameters.
        if (parameterIdOf (parameter).endsWith ("_type"))
        {
            ++bandTypeParameters;
            juce::StringArray expected;

            for (int index = 0; index < bandTypes.size(); ++index)
                expected.add (juce::String (index) + " " + bandTypes[index]);

            if (points != expected)
                problems.add (parameter.label + ": " + points.joinIntoString (", "));
        }
    }

    report.check ("lv2: scale points lie on each parameter's range; band types 0 " + bandTypes[0] + " .. 5 " + bandTypes[5],
                  problems.isEmpty() && bandTypeParameters == 4, problems.joinIntoString ("; "));
}

// Hosts show a switch for atom:Bool and whole steps for atom:Int, and a parameter's unit with its
// value: the unit its text shows, Hz also for the crossover shown in kHz.
void Lv2Checks::checkValueTypesAndUnits (const std::vector<Lv2Parameter>& parameters)
{
    juce::StringArray problems;

    for (const auto& expected : Testing::getExpectedParameters())
    {
        // Parameters the host does not list are skipped here, since checkDescription already
        // reports them as missing.
        const auto position = std::find_if (parameters.begin(), parameters.end(),
                                            [&expected] (const auto& parameter) { return parameterIdOf (parameter) == expected.id; });

        if (position == parameters.end())
            continue;

        // A text precision of 0 marks a stepped parameter. Steppers are atom:Bool if they are
        // switches by URI suffix and atom:Int otherwise.
        const auto isStepped = expected.textPrecision == 0.0f;
        const auto range = ! isStepped ? LV2_ATOM__Float : isSwitch (*position) ? LV2_ATOM__Bool : LV2_ATOM__Int;
        // " dB" maps to units:db and any "Hz" ending, "kHz" included, maps to units:hz. Every
        // other parameter must declare no unit at all, as the empty string is compared too.
        const auto unit = expected.defaultText.endsWith (" dB") ? LV2_UNITS__db : expected.defaultText.endsWith ("Hz") ? LV2_UNITS__hz : "";

        if (position->range != range || position->unit != unit)
            problems.add (expected.id + ": range <" + position->range + "> unit <" + position->unit + ">");
    }

    report.check ("lv2: switches range over atom:Bool, band types atom:Int, the rest atom:Float; units:unit Hz and dB where the text shows them",
                  problems.isEmpty(), problems.joinIntoString (", "));
}

// An empty IRI in the bundle's data resolves to the data file itself.
void Lv2Checks::checkNoEmptyLinks()
{
    juce::StringArray filesWithEmptyLinks;

    // Only .ttl files directly in the bundle folder are searched. The test is a plain text search,
    // so "<>" anywhere in a file counts, comments included.
    for (const auto& file : options.lv2Bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        if (file.loadFileAsString().contains ("<>"))
            filesWithEmptyLinks.add (file.getFileName());

    report.check ("lv2: no empty IRI in the bundle's data", filesWithEmptyLinks.isEmpty(), filesWithEmptyLinks.joinIntoString (", "));
}

// Parameters whose announced value is missing or not the one expected.
juce::StringArray Lv2Checks::findWrongAnnouncements (const std::vector<std::optional<float>>& announced,
                                                     const std::vector<Lv2Parameter>& parameters,
                                                     const std::vector<Lv2ParameterChange>& expected)
{
    juce::StringArray wrong;

    // Only the parameters named in expected are checked. change.parameter indexes both announced
    // and parameters, so all three must follow the same host's order.
    for (const auto& change : expected)
    {
        const auto& parameter = parameters[(size_t) change.parameter];
        const auto& value = announced[(size_t) change.parameter];
        // The tolerance scales with the range: 0..20000 allows 0.2, while 0..1 allows 0.00001.
        const auto tolerance = 1.0e-5f * (parameter.maximum - parameter.minimum);

        if (! value.has_value() || ! (std::abs (*value - change.value) <= tolerance))
            wrong.add (parameter.label + " " + (value.has_value() ? juce::String (*value) : juce::String ("none"))
                       + " instead of " + juce::String (change.value));
    }

    return wrong;
}

// Hosts show what the effect announces with patch:Set: every value after instantiation, in
// answer to a patch:Get and after a state restore, not only values that changed.
void Lv2Checks::checkAnnouncedValues()
{
    // Two instances are needed: host is automated, and restored receives host's state so that its
    // announcements after a restore can be read.
    Lv2Host host (options.lv2Bundle, stateSampleRate, maximumBlockSize);
    Lv2Host restored (options.lv2Bundle, stateSampleRate, maximumBlockSize);

    if (! report.check ("lv2: two instances for the announcement checks", host.isLoaded() && restored.isLoaded()))
        return;

    report.addInstances (2);
    const auto& parameters = host.getParameters();
    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    buffer.clear();

    std::vector<Lv2ParameterChange> defaults;

    for (int index = 0; index < (int) parameters.size(); ++index)
        defaults.push_back ({ 0, index, expectedDefault (parameters[(size_t) index].uri) });

    // A run call with no changes lets the effect send the values it announces after instantiation.
    host.run (buffer, 64, {});
    const auto wrongDefaults = findWrongAnnouncements (host.takeAnnouncedValues(), parameters, defaults);
    report.check ("lv2: every parameter's default announced after instantiation",
                  wrongDefaults.isEmpty(), wrongDefaults.joinIntoString (", ", 0, 3));

    juce::Random random (31);
    auto settings = randomSettings (parameters, random);
    // settings are delivered at frame 0 of a 64-sample run, and then replaced by their snapped
    // values because the effect announces what it stores.
    host.run (buffer, 64, settings);

    for (auto& change : settings)
        change.value = asStored (parameters[(size_t) change.parameter], change.value);

    // Discards what the settings run announced, so the next comparison sees only the answer to
    // patch:Get.
    host.takeAnnouncedValues();
    host.requestValues();
    host.run (buffer, 64, {});
    const auto wrongAnswers = findWrongAnnouncements (host.takeAnnouncedValues(), parameters, settings);
    report.check ("lv2: a patch:Get is answered with every parameter's value",
                  wrongAnswers.isEmpty(), wrongAnswers.joinIntoString (", ", 0, 3));

    // restored announces its own defaults on its first run. Those are discarded so that only
    // announcements caused by the restore are compared.
    restored.run (buffer, 64, {});
    restored.takeAnnouncedValues();
    restored.restoreState (host.saveState());
    restored.run (buffer, 64, {});
    // Indices in settings follow host's parameter order, and the second world may list parameters
    // differently.
    const auto wrongRestored = findWrongAnnouncements (restored.takeAnnouncedValues(), restored.getParameters(),
                                                       inOrderOf (restored.getParameters(), parameters, settings));
    report.check ("lv2: every value announced after a state restore",
                  wrongRestored.isEmpty(), wrongRestored.joinIntoString (", ", 0, 3));
    // Five run calls took place above: one on host for defaults, one with settings, one after
    // requestValues, and two on restored.
    report.addBlocks (5);
}

// Names of parameters whose value in the state is not the one last sent, snapped to the
// parameter's steps as the effect stores it.
juce::StringArray Lv2Checks::findUnsavedSettings (const Lv2State& state, const std::vector<Lv2Parameter>& parameters,
                                                  const std::vector<Lv2ParameterChange>& sent)
{
    // An empty block or text that getXmlFromBinary cannot parse gives a null xml, and then every
    // sent parameter is reported as saved "nothing".
    const auto block = effectStateIn (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    juce::StringArray wrong;

    for (const auto& change : sent)
    {
        const auto& parameter = parameters[(size_t) change.parameter];
        // Saved values are direct children of the state XML whose "id" attribute equals the
        // parameter ID.
        auto* saved = xml != nullptr ? xml->getChildByAttribute ("id", parameterIdOf (parameter)) : nullptr;
        const auto expected = asStored (parameter, change.value);
        const auto tolerance = 1.0e-5f * (parameter.maximum - parameter.minimum);

        if (saved == nullptr || ! (std::abs ((float) saved->getDoubleAttribute ("value") - expected) <= tolerance))
            wrong.add (parameter.label + " sent " + juce::String (change.value) + ", saved "
                       + (saved != nullptr ? saved->getStringAttribute ("value") : juce::String ("nothing")));
    }

    return wrong;
}

void Lv2Checks::checkState()
{
    // fresh never gets parameter changes directly. It only receives original's saved state, so any
    // difference comes from saving or restoring.
    Lv2Host original (options.lv2Bundle, stateSampleRate, maximumBlockSize);
    Lv2Host fresh (options.lv2Bundle, stateSampleRate, maximumBlockSize);

    if (! report.check ("lv2: two instances for the state checks", original.isLoaded() && fresh.isLoaded()))
        return;

    report.addInstances (2);

    // Every later step unwraps the single base64 property, so without it the state checks stop
    // here.
    if (! report.check ("lv2: the effect stores its state as one base64 text property", effectStateIn (original.saveState()).getSize() > 0))
        return;

    juce::Random random (77);
    juce::AudioBuffer<float> noAudio (2, maximumBlockSize);
    juce::StringArray unsaved;
    int differing = 0, refused = 0;

    for (int i = 0; i < stateRoundTrips; ++i)
    {
        const auto settings = randomSettings (original.getParameters(), random);
        // A zero-sample run delivers the patch:Set events without processing audio, so noAudio's
        // contents are never used.
        original.run (noAudio, 0, settings);
        report.addAutomationEvents ((juce::int64) settings.size());
        const auto saved = original.saveState();
        unsaved.addArray (findUnsavedSettings (saved, original.getParameters(), settings));
        // Counts each refusal of a restore. A save right after it must then reproduce the same
        // properties, including key, type and flags.
        refused += fresh.restoreState (saved) == LV2_STATE_SUCCESS ? 0 : 1;
        differing += fresh.saveState() == saved ? 0 : 1;
        report.addStateRoundTrips (1);
    }

    report.check ("lv2: the state holds every parameter value sent as patch:Set (" + juce::String (stateRoundTrips) + " settings)",
                  unsaved.isEmpty(), juce::String (unsaved.size()) + " wrong: " + unsaved.joinIntoString (", ", 0, 3));
    report.check ("lv2: state saved right after restoring it into another instance is identical",
                  differing == 0 && refused == 0, juce::String (differing) + " differ, " + juce::String (refused) + " refused");

    // Both instances now hold the last round trip's settings, and render feeds them identical
    // input. The output must match exactly.
    report.check ("lv2: state restored into a fresh instance gives identical audio",
                  areIdentical (render (original, stateAudioBlocks), render (fresh, stateAudioBlocks)));
    report.addBlocks (2 * stateAudioBlocks);

    // The fresh instance's save serves as the template for key, type and flags when presets and
    // corrupt cases are built through asStoredState.
    const auto layout = fresh.saveState();
    juce::StringArray presetFailures;

    for (const auto& preset : createFactoryPresetStates())
    {
        fresh.restoreState (asStoredState (layout, preset.block));
        report.addStateRoundTrips (1);

        // Compares decoded bytes only, so any difference in the effect's own state block, even a
        // reordered attribute, fails the preset.
        if (effectStateIn (fresh.saveState()) != preset.block)
            presetFailures.add (preset.name);
    }

    report.check ("lv2: state of each factory preset restores byte for byte", presetFailures.isEmpty(), presetFailures.joinIntoString (", "));
    // This runs after the preset loop, so fresh holds the last factory preset and each corrupt
    // case must leave that state untouched.
    checkCorruptStateIgnored (fresh);
    checkDisabledKeepsLatency (layout);
}

// The host delays every other track by the latency the effect reports; switched off through its
// enabled port, the effect keeps that delay.
void Lv2Checks::checkDisabledKeepsLatency (const Lv2State& layout)
{
    // At factor 4, 12 blocks of 512 give 6144 samples, enough for findDelayMismatch to see the
    // input reappear after the reported latency.
    constexpr int factor = 4, numBlocks = 12;
    Lv2Host host (options.lv2Bundle, stateSampleRate, maximumBlockSize);

    if (! host.isLoaded())
        return;

    report.addInstances (1);
    // The state block is taken from layout, rewritten through withOversampling for a factor of 4,
    // re-wrapped and restored. The restore's result goes into the check.
    const auto restored = host.restoreState (asStoredState (layout, withOversampling (effectStateIn (layout), factor))) == LV2_STATE_SUCCESS;
    // setEnabled returns false when no port is designated lv2:enabled, and that alone makes the
    // check fail.
    const auto disabled = host.setEnabled (false);
    TestSignal signal (stateSampleRate, 9);
    juce::AudioBuffer<float> input (2, numBlocks * maximumBlockSize), output (2, numBlocks * maximumBlockSize), block (2, maximumBlockSize);

    for (int start = 0; start < input.getNumSamples(); start += maximumBlockSize)
    {
        // The input is recorded before run, because run overwrites block with the output.
        signal.fill (block, maximumBlockSize);

        for (int channel = 0; channel < 2; ++channel)
            input.copyFrom (channel, start, block, channel, 0, maximumBlockSize);

        host.run (block, maximumBlockSize, {});

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, maximumBlockSize);
    }

    report.addBlocks (numBlocks);
    const auto expectedLatency = Oversampler::latencyFor (factor);
    const auto mismatch = findDelayMismatch (input, output, expectedLatency);
    report.check ("lv2: switched off through lv2:enabled at 4x, the effect plays the input " + juce::String (expectedLatency)
                      + " samples late, the latency it reports",
                  restored && disabled && host.getReportedLatency() == (float) expectedLatency && mismatch.isEmpty(),
                  "latency port " + juce::String (host.getReportedLatency()) + " " + mismatch);
}

// The state saved here is the baseline. Every case must leave the next save equal to it.
void Lv2Checks::checkCorruptStateIgnored (Lv2Host& host)
{
    const auto before = host.saveState();
    const auto block = effectStateIn (before);
    // Random bytes of the same length as the real block, drawn from seed 5, are base64 encoded so
    // that they pass decoding and fail only in content.
    juce::MemoryBlock noise (block.getSize(), true);
    juce::Random (5).fillBitsRandomly (noise.getData(), noise.getSize());
    auto wrongType = before;
    wrongType.front().type = LV2_ATOM__Int;
    auto emptyText = before;
    // A single null byte makes the property an empty string.
    emptyText.front().value = juce::MemoryBlock ("", 1);
    auto notBase64 = before;
    const juce::String garbage ("#not base64 at all!");
    notBase64.front().value = juce::MemoryBlock (garbage.toRawUTF8(), garbage.getNumBytesAsUTF8() + 1);

    // Each case except the last keeps the key of the real property. "no property" is an empty
    // state, so the retrieve callback returns nullptr for every key.
    const std::pair<const char*, Lv2State> cases[] {
        { "truncated", asStoredState (before, juce::MemoryBlock (block.getData(), block.getSize() / 2)) },
        { "random bytes", asStoredState (before, noise) },
        { "empty text", emptyText },
        { "not base64", notBase64 },
        { "wrong type", wrongType },
        { "no property", {} },
    };

    juce::StringArray changed;

    for (const auto& [name, state] : cases)
    {
        host.restoreState (state);
        report.addStateRoundTrips (1);

        if (host.saveState() != before)
            changed.add (name);
    }

    report.check ("lv2: corrupt or foreign state leaves every setting as it was (" + juce::String ((int) std::size (cases)) + " cases)",
                  changed.isEmpty(), changed.joinIntoString (", "));
}

void Lv2Checks::runAutomatedAudio (double sampleRate)
{
    Lv2Host host (options.lv2Bundle, sampleRate, maximumBlockSize);
    // juce::String (44100.0, 4) gives "44100.0000". Trimming zeros leaves "44100." and trimming
    // the dot leaves "44100". 1234.5678 stays as it is.
    const auto rateText = juce::String (sampleRate, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " Hz";

    if (! report.check ("lv2: instance at " + rateText, host.isLoaded()))
        return;

    report.addInstances (1);
    TestSignal signal (sampleRate);
    // Seeding with the rate makes each rate's sequence of block sizes and values repeat from one
    // test run to the next.
    juce::Random random ((juce::int64) sampleRate);
    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    juce::String violation;
    const auto totalSamples = (juce::int64) (options.secondsPerRate * sampleRate);

    // The run stops at the first output violation, so the reported text describes the first
    // failing block.
    for (juce::int64 done = 0; done < totalSamples && violation.isEmpty();)
    {
        // The range's upper end is exclusive, so block sizes run from 1 to maximumBlockSize and
        // never exceed the host's output buffer.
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
    // The tally counts whatever happened inside every run call of this host and adds its own
    // results to the report.
    host.getAudioThreadTally().check (report, "lv2: automated at " + rateText);
}
}
