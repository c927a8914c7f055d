/*
 * Turns command-line setting sources into changes on one processor: factory presets by name,
 * preset files, saved state blocks and single ID=VALUE assignments, each reported as a
 * juce::Result whose message suggests what to do. prepareForRender applies the sources in the
 * order given, so later ones override earlier ones, then applies oversampling, auto gain and
 * delta, and settles pending solo changes last. Parameter values are parsed in the parameter's own
 * units and passed on normalised through setAsHostGesture. The two describe methods build the text
 * printed by the list options.
 */
#include "render/ParameterSettings.h"

#include "presets/ApplyPreset.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "processor/HostGesture.h"
#include "shared/NumberText.h"

namespace Tarnwhelm
{
namespace
{
    // 1 << 20 is 1048576 bytes; the size is checked before the file is read, so a large unrelated
    // file is refused without loading it.
    constexpr juce::int64 maximumStateFileBytes = 1 << 20;

    // Choice and switch parameters are recognised by type; for the rest the unit is taken from the
    // suffix of the default value's display text, so anything not ending in dB or Hz is described
    // as a fraction.
    juce::String unitOf (const juce::RangedAudioParameter& parameter)
    {
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            return "choice: " + choice->choices.joinIntoString ("|");

        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
            return "switch: 0|1";

        const auto text = parameter.getText (parameter.getDefaultValue(), 64);

        if (text.endsWith ("dB"))  return "dB";
        if (text.endsWith ("Hz"))  return "Hz";
        return "fraction (shown as %)";
    }

    // Four fixed decimals, then trailing zeros and a trailing dot are removed: 150 becomes
    // "150.0000", then "150.", then "150"; 0.25 becomes "0.2500", then "0.25".
    juce::String formatNumber (float value)
    {
        return juce::String (value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }

    // Matches a choice name ignoring case and surrounding spaces, or its index written as a
    // number; for a list whose third entry is Fuzz, both "fuzz" and "2" yield 2.0. The result is
    // the index, not a normalised value.
    juce::Result parseChoice (const juce::AudioParameterChoice& choice, const juce::String& text, float& value)
    {
        for (int i = 0; i < choice.choices.size(); ++i)
        {
            if (choice.choices[i].equalsIgnoreCase (text.trim()) || text.trim() == juce::String (i))
            {
                value = (float) i;
                return juce::Result::ok();
            }
        }

        return juce::Result::fail ("'" + text + "' is not a choice of " + choice.paramID + "; use one of "
                                   + choice.choices.joinIntoString (", "));
    }

    // Only these six words are accepted, case-insensitively and trimmed; anything else, such as
    // "yes", fails.
    juce::Result parseSwitch (const juce::String& id, const juce::String& text, float& value)
    {
        const auto word = text.trim().toLowerCase();

        if (word == "1" || word == "on" || word == "true")   { value = 1.0f; return juce::Result::ok(); }
        if (word == "0" || word == "off" || word == "false") { value = 0.0f; return juce::Result::ok(); }

        return juce::Result::fail ("'" + text + "' is not a switch value for " + id + "; use 0 or 1");
    }

    // The text must parse as a finite number lying between the range's start and end, both ends
    // included. The value stays in the parameter's own units; setParameter normalises it.
    juce::Result parseRangedValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& value)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto parsed = parseFiniteNumber (text);

        if (! parsed.has_value())
            return juce::Result::fail ("'" + text + "' is not a number for " + parameter.paramID + "; give a value from "
                                       + formatNumber (range.start) + " to " + formatNumber (range.end));

        if (*parsed < range.start || *parsed > range.end)
            return juce::Result::fail ("value " + text.trim() + " is out of range for " + parameter.paramID + "; give a value from "
                                       + formatNumber (range.start) + " to " + formatNumber (range.end));

        value = (float) *parsed;
        return juce::Result::ok();
    }

    // Choice is tested before switch, and both before the generic ranged path, so each kind gets
    // its own parser and error text.
    juce::Result parseValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& value)
    {
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            return parseChoice (*choice, text, value);

        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
            return parseSwitch (parameter.paramID, text, value);

        return parseRangedValue (parameter, text, value);
    }

    // Levenshtein distance kept in two rolling rows of b.length()+1 cells. Each cell takes the
    // cheapest of deletion, insertion and substitution; "fuz" against "fuzz" gives 1. After each
    // row the swap leaves the finished row in previous, so its last cell is the answer. An empty a
    // skips the loop and yields b's length.
    int editDistance (const juce::String& a, const juce::String& b)
    {
        std::vector<int> previous ((size_t) b.length() + 1), current ((size_t) b.length() + 1);

        for (size_t j = 0; j < previous.size(); ++j)
            previous[j] = (int) j;

        for (int i = 1; i <= a.length(); ++i)
        {
            current[0] = i;

            for (int j = 1; j <= b.length(); ++j)
            {
                const auto substitution = previous[(size_t) j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
                current[(size_t) j] = juce::jmin (previous[(size_t) j] + 1, current[(size_t) j - 1] + 1, substitution);
            }

            std::swap (previous, current);
        }

        return previous.back();
    }

    juce::StringArray closestPresetNames (const juce::String& name)
    {
        std::vector<std::pair<int, juce::String>> ranked;
        const auto wanted = name.toLowerCase();

        for (const auto& preset : getFactoryPresets())
        {
            const auto candidate = preset.name.toLowerCase();
            // Containment in either direction scores 0, so a partial name ranks the presets that
            // contain it first, ahead of every preset with a nonzero edit distance.
            const auto distance = candidate.contains (wanted) || wanted.contains (candidate) ? 0 : editDistance (wanted, candidate);
            ranked.emplace_back (distance, preset.name);
        }

        // The stable sort keeps factory order among equal distances, so ties go to the preset
        // listed first; only the best three are quoted.
        std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

        juce::StringArray names;

        for (size_t i = 0; i < juce::jmin ((size_t) 3, ranked.size()); ++i)
            names.add ("\"" + ranked[i].second + "\"");

        return names;
    }
}

ParameterSettings::ParameterSettings (TarnwhelmProcessor& processorToSet)
    : processor (processorToSet)
{
}

// File paths are resolved against the current working directory. The final failure is reachable
// only when kind holds a value outside the enum.
juce::Result ParameterSettings::apply (const SettingSource& source)
{
    switch (source.kind)
    {
        case SettingSource::Kind::factoryPreset:  return applyFactoryPreset (source.value);
        case SettingSource::Kind::presetFile:     return loadPresetFile (juce::File::getCurrentWorkingDirectory().getChildFile (source.value));
        case SettingSource::Kind::stateFile:      return loadStateFile (juce::File::getCurrentWorkingDirectory().getChildFile (source.value));
        case SettingSource::Kind::parameterValue: return setParameter (source.value);
    }

    return juce::Result::fail ("unknown setting");
}

// A failing source stops the loop, but the sources before it remain applied. Oversampling is set
// only when given, and auto gain is only ever switched on, so a state block's choices survive when
// the options are absent. Delta is always overwritten.
juce::Result ParameterSettings::prepareForRender (const std::vector<SettingSource>& sources, const ProcessingChoices& processing)
{
    for (const auto& source : sources)
        if (auto applied = apply (source); applied.failed())
            return applied;

    if (processing.oversampling.has_value())
        processor.setOversampling (*processing.oversampling);

    if (processing.autoGain)
        processor.setAutoGain (true);

    processor.setDelta (processing.delta);

    // Solo changes wait for the message loop in a host; settle them before audio starts.
    processor.applyPendingSolo();
    return juce::Result::ok();
}

// The split is at the first '=', so the value itself may contain '='. The ID is trimmed here and
// the value inside the parsers. On a parse failure the parameter is left untouched and the
// parser's message is returned.
juce::Result ParameterSettings::setParameter (const juce::String& assignment)
{
    if (! assignment.containsChar ('='))
        return juce::Result::fail ("--set takes ID=VALUE, got '" + assignment + "'; e.g. --set band2_drive=0.6");

    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false);
    auto* parameter = processor.parameters.getParameter (id);

    if (parameter == nullptr)
        return juce::Result::fail ("unknown parameter ID '" + id + "'; --list-params shows them all");

    float value = 0.0f;
    const auto parsed = parseValue (*parameter, text, value);

    if (parsed.wasOk())
        setAsHostGesture (*parameter, parameter->convertTo0to1 (value));

    return parsed;
}

// Existence, size and readability are checked in that order before the bytes reach restoreState; a
// false return from restoreState is reported as not being a state block.
juce::Result ParameterSettings::loadStateFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("state file " + file.getFullPathName() + " does not exist; give a file saved from the plug-in's state");

    if (file.getSize() > maximumStateFileBytes)
        return juce::Result::fail ("state file " + file.getFullPathName() + " is too large to be a Tarnwhelm state block");

    juce::MemoryBlock block;

    if (! file.loadFileAsData (block))
        return juce::Result::fail ("cannot read state file " + file.getFullPathName() + "; check its permissions");

    if (! processor.restoreState (block.getData(), (int) block.getSize()))
        return juce::Result::fail (file.getFullPathName() + " is not a Tarnwhelm state block; give a file saved from the plug-in's state");

    return juce::Result::ok();
}

// The name must match exactly, including case; the first preset with that name wins. A miss lists
// up to three near names.
juce::Result ParameterSettings::applyFactoryPreset (const juce::String& name)
{
    for (const auto& preset : getFactoryPresets())
    {
        if (preset.name == name)
        {
            applyPreset (processor.parameters, preset);
            return juce::Result::ok();
        }
    }

    return juce::Result::fail ("unknown factory preset \"" + name + "\"; closest names: "
                               + closestPresetNames (name).joinIntoString (", ") + " (--list-presets shows all)");
}

// A PresetManager is built for this one call, and only its boolean result is used.
juce::Result ParameterSettings::loadPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("preset file " + file.getFullPathName() + " does not exist; check the path");

    if (! PresetManager (processor).loadPresetFile (file))
        return juce::Result::fail (file.getFullPathName() + " is not a readable Tarnwhelm preset file; save one from the plug-in's preset bar");

    return juce::Result::ok();
}

// Categories drive the outer loop, and the whole preset list is scanned once per category, so a
// preset whose category is not returned by getPresetCategories is not listed.
juce::String ParameterSettings::describeFactoryPresets()
{
    juce::String text;

    for (const auto& category : getPresetCategories())
    {
        text << category << ":\n";

        for (const auto& preset : getFactoryPresets())
            if (preset.category == category)
                text << "  " << preset.name << "\n";
    }

    return text;
}

// Parameters that are not ranged are skipped. Columns are padded to 16, 18, 16 and 16 characters;
// paddedRight only adds spaces, so longer text pushes the later columns right. The default is
// shown in the parameter's own units.
juce::String ParameterSettings::describeParameters() const
{
    juce::String text;

    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        text << parameter->paramID.paddedRight (' ', 16)
             << parameter->getName (64).paddedRight (' ', 18)
             << (formatNumber (range.start) + " to " + formatNumber (range.end)).paddedRight (' ', 16)
             << ("default " + formatNumber (parameter->convertFrom0to1 (parameter->getDefaultValue()))).paddedRight (' ', 16)
             << unitOf (*parameter) << "\n";
    }

    return text;
}
}
