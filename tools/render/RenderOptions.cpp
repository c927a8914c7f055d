/*
 * Parses the tarnwhelm-render arguments into a RenderOptions in one pass. Arguments starting with
 * '-', other than a lone "-", are options; parseOption consumes them together with their value
 * when they need one. Everything else is collected as a positional file name. Setting options are
 * appended to options.settings in command-line order, and they are applied in that order later.
 * After the pass the mode decides how the positionals are checked: help and the list modes return
 * at once, the demo takes none, --out-dir makes them batch inputs, and otherwise exactly one input
 * and one output are required.
 */
#include "render/RenderOptions.h"

#include "presets/FactoryPresets.h"

namespace Tarnwhelm
{
namespace
{
    // Upper bounds for --block-size and --jobs; the lower bound for both is 1.
    constexpr int maximumBlockSize = 65536;
    constexpr int maximumJobs = 256;
    // Compared after trimming and lowercasing the argument, so " FLAC" is accepted as "flac".
    const juce::StringArray batchFormats { "wav", "flac", "aiff", "ogg" };
    // These options are parsed wherever they appear, but outside the --out-dir form they are
    // rejected after the pass; parseRenderOptions records the first one seen so it can be named in
    // the error.
    const juce::StringArray batchOnlyOptions { "--presets", "--all-presets", "--jobs", "--format", "--dry-run" };

    juce::File fileFromArgument (const juce::String& argument)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }

    juce::Result fail (const juce::String& message)  { return juce::Result::fail (message); }

    // A cursor over the arguments. takeValue consumes the next argument whatever it looks like, so
    // "--jobs --quiet" takes "--quiet" as the job count and fails in parseWholeNumber, while
    // "--preset --force" takes "--force" as a preset name.
    struct ArgumentReader
    {
        const juce::StringArray& arguments;
        int index = 0;

        bool hasMore() const { return index < arguments.size(); }
        juce::String next()  { return arguments[index++]; }

        juce::Result takeValue (const juce::String& option, juce::String& value)
        {
            if (! hasMore())
                return fail ("option " + option + " needs a value; see --help");

            value = next();
            return juce::Result::ok();
        }
    };

    // Digits only and at most six characters, so signs, decimals and overflowing values are
    // refused before getIntValue. For jobs, "0" and "300" fail because the maximum is 256, and " 8
    // " gives 8.
    juce::Result parseWholeNumber (const juce::String& text, const juce::String& what, int maximum,
                                   const juce::String& example, int& number)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 6
            || trimmed.getIntValue() < 1 || trimmed.getIntValue() > maximum)
            return fail (what + " '" + text + "' is not a whole number from 1 to " + juce::String (maximum) + "; give e.g. " + example);

        number = trimmed.getIntValue();
        return juce::Result::ok();
    }

    juce::Result parseFormat (const juce::String& text, juce::String& format)
    {
        if (! batchFormats.contains (text.trim().toLowerCase()))
            return fail ("format '" + text + "' is not one of " + batchFormats.joinIntoString (", ") + "; give e.g. --format flac");

        format = text.trim().toLowerCase();
        return juce::Result::ok();
    }

    // presetPosition records how many settings came before the option. With "--set a=1 --presets X
    // --set b=2" it is 1, so the presets go between the two assignments. A second presets option
    // fails, as does a list that is empty after splitting.
    juce::Result choosePresets (const juce::StringArray& names, RenderOptions& options)
    {
        if (options.presetPosition.has_value())
            return fail ("give --presets or --all-presets once");

        if (names.isEmpty())
            return fail ("--presets needs at least one name, e.g. --presets \"Warm Tape,Fuzz Machine\"");

        options.presets = names;
        options.presetPosition = options.settings.size();
        return juce::Result::ok();
    }

    // Splits on commas with no quote handling, then trims and drops empty entries: "A, ,B" gives A
    // and B.
    juce::StringArray splitNames (const juce::String& list)
    {
        auto names = juce::StringArray::fromTokens (list, ",", {});
        names.trim();
        names.removeEmptyStrings();
        return names;
    }

    juce::StringArray allFactoryPresetNames()
    {
        juce::StringArray names;

        for (const auto& preset : getFactoryPresets())
            names.add (preset.name);

        return names;
    }

    // The value must be exactly one of these four strings after trimming, so "04" or "2.0" fail.
    juce::Result parseOversampling (const juce::String& text, std::optional<int>& oversampling)
    {
        const auto trimmed = text.trim();

        if (trimmed != "1" && trimmed != "2" && trimmed != "4" && trimmed != "8")
            return fail ("oversampling '" + text + "' is not 1, 2, 4 or 8; give e.g. --oversampling 4");

        oversampling = trimmed.getIntValue();
        return juce::Result::ok();
    }

    // withValue reads the option's value and passes it to use, or returns the missing-value
    // failure. addSetting and setFile are built on it. Options without a value set a flag or a
    // mode directly. Mode options overwrite one another, so the last one given wins.
    juce::Result parseOption (const juce::String& option, ArgumentReader& reader, RenderOptions& options)
    {
        const auto withValue = [&] (auto&& use)
        {
            juce::String value;
            auto result = reader.takeValue (option, value);
            return result.wasOk() ? use (value) : result;
        };
        const auto addSetting = [&] (SettingSource::Kind kind)
        {
            return withValue ([&] (const juce::String& value) { options.settings.push_back ({ kind, value }); return juce::Result::ok(); });
        };
        const auto setFile = [&] (juce::File& target)
        {
            return withValue ([&] (const juce::String& value) { target = fileFromArgument (value); return juce::Result::ok(); });
        };

        if (option == "--preset")       return addSetting (SettingSource::Kind::factoryPreset);
        if (option == "--preset-file")  return addSetting (SettingSource::Kind::presetFile);
        if (option == "--state")        return addSetting (SettingSource::Kind::stateFile);
        if (option == "--set")          return addSetting (SettingSource::Kind::parameterValue);
        if (option == "--force")        { options.force = true; return juce::Result::ok(); }
        if (option == "--quiet")        { options.quiet = true; return juce::Result::ok(); }
        if (option == "--dry-run")      { options.dryRun = true; return juce::Result::ok(); }
        if (option == "--list-presets") { options.mode = RenderOptions::Mode::listPresets; return juce::Result::ok(); }
        if (option == "--list-params")  { options.mode = RenderOptions::Mode::listParameters; return juce::Result::ok(); }
        if (option == "--help" || option == "-h") { options.mode = RenderOptions::Mode::help; return juce::Result::ok(); }
        if (option == "--all-presets")  return choosePresets (allFactoryPresetNames(), options);
        if (option == "--presets")      return withValue ([&] (const juce::String& value) { return choosePresets (splitNames (value), options); });
        if (option == "--out-dir")      return setFile (options.outputFolder);
        if (option == "--plot")         return setFile (options.plot);
        if (option == "--format")       return withValue ([&] (const juce::String& value) { return parseFormat (value, options.format); });
        if (option == "--oversampling") return withValue ([&] (const juce::String& value) { return parseOversampling (value, options.processing.oversampling); });
        if (option == "--auto-gain")    { options.processing.autoGain = true; return juce::Result::ok(); }
        if (option == "--delta")        { options.processing.delta = true; return juce::Result::ok(); }

        if (option == "--jobs")
            return withValue ([&] (const juce::String& value) { return parseWholeNumber (value, "jobs", maximumJobs, "--jobs 2", options.jobs); });

        if (option == "--block-size")
            return withValue ([&] (const juce::String& value)
                              { return parseWholeNumber (value, "block size", maximumBlockSize, "--block-size 512", options.blockSize); });

        // --demo both switches the mode and takes OUT as its own value, which is why positionals
        // must be empty in demo mode.
        if (option == "--demo")
        {
            options.mode = RenderOptions::Mode::demo;
            return setFile (options.output);
        }

        return fail ("unknown option " + option + "; see --help for the options");
    }

    // --plot is refused here because it covers a single file. Inputs are resolved against the
    // working directory, but whether they exist is not checked.
    juce::Result takeBatchInputs (const juce::StringArray& positional, RenderOptions& options)
    {
        if (positional.isEmpty())
            return fail ("--out-dir needs at least one input file or folder; usage: tarnwhelm-render IN... --out-dir DIR [options]");

        if (options.plot != juce::File())
            return fail ("--plot draws the spectra of one file and is not available with --out-dir; render that file alone with IN OUT --plot FILE.png");

        for (const auto& argument : positional)
            options.inputs.add (fileFromArgument (argument));

        options.mode = RenderOptions::Mode::batch;
        return juce::Result::ok();
    }
}

// Unknown options and bad values stop parsing at the first failure. Cross-option checks run only
// after every argument has been read, so option order does not affect them.
juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options)
{
    ArgumentReader reader { arguments };
    juce::StringArray positional;
    juce::String batchOption;

    while (reader.hasMore())
    {
        const auto argument = reader.next();

        // The length test makes a lone "-" a positional name rather than an option.
        if (argument.startsWith ("-") && argument.length() > 1)
        {
            if (batchOnlyOptions.contains (argument) && batchOption.isEmpty())
                batchOption = argument;

            const auto result = parseOption (argument, reader, options);

            if (result.failed())
                return result;
        }
        else
        {
            positional.add (argument);
        }
    }

    const auto mode = options.mode;

    // Help and the list modes skip every positional check, so stray file names are ignored.
    if (mode == RenderOptions::Mode::help || mode == RenderOptions::Mode::listPresets || mode == RenderOptions::Mode::listParameters)
        return juce::Result::ok();

    // --demo with --out-dir is refused before any positional is looked at.
    if (mode == RenderOptions::Mode::demo && options.outputFolder != juce::File())
        return fail ("--demo writes one file; remove --out-dir");

    if (mode == RenderOptions::Mode::demo)
        return positional.isEmpty() ? juce::Result::ok()
                                    : fail ("--demo writes one file and takes no other file names; remove '" + positional[0] + "'");

    // Any --out-dir selects the batch form, even when no batch-only option was given.
    if (options.outputFolder != juce::File())
        return takeBatchInputs (positional, options);

    if (batchOption.isNotEmpty())
        return fail (batchOption + " works only when rendering into a folder; usage: tarnwhelm-render IN... --out-dir DIR [options]");

    // Outside the batch and demo forms, exactly one input followed by one output is required; "IN"
    // alone reports 1 file name.
    if (positional.size() != 2)
        return fail ("expected an input and an output file, got " + juce::String (positional.size())
                     + " file names; usage: tarnwhelm-render IN OUT [options]");

    options.input = fileFromArgument (positional[0]);
    options.output = fileFromArgument (positional[1]);
    return juce::Result::ok();
}

// This text has to be kept in step with parseOption and the limits above by hand; nothing links
// them.
juce::String renderUsage()
{
    return "usage: tarnwhelm-render IN OUT [options]\n"
           "       tarnwhelm-render IN... --out-dir DIR [options]\n"
           "       tarnwhelm-render --demo OUT [--force]\n"
           "       tarnwhelm-render --list-presets | --list-params\n"
           "\n"
           "Processes IN (WAV, AIFF, FLAC or Ogg Vorbis; mono or stereo) through Tarnwhelm and writes OUT\n"
           "in the format of its extension (.wav: 32-bit float, .aif/.aiff, .flac: 24-bit, .ogg).\n"
           "\n"
           "Settings, applied in order (later ones win):\n"
           "  --preset NAME         a factory preset by its exact name\n"
           "  --preset-file FILE    a .tarnwhelm preset file\n"
           "  --state FILE          a host state block saved from the plug-in\n"
           "  --set ID=VALUE        one parameter in its own units, e.g. --set crossover1=150\n"
           "                        --set band2_drive=0.6 --set band0_type=Fuzz\n"
           "Other options:\n"
           "  --block-size N        samples per block, 1 to 65536 (default 512)\n"
           "  --oversampling N      run the saturation at 1 (Off), 2, 4 or 8 times the rate; without it\n"
           "                        the choice in --state, else Off. OUT keeps IN's length and timing\n"
           "  --auto-gain           keep the output as loud as the input; without it the choice in\n"
           "                        --state, else off\n"
           "  --delta               write only what the saturation adds\n"
           "  --plot FILE.png       picture of the input and output spectra\n"
           "  --force               replace OUT if it exists\n"
           "  --quiet               no progress bar (in the batch form, no line per file either)\n"
           "  --demo OUT            write an 8-second stereo demo to OUT\n"
           "\n"
           "Many files at once: each IN is a file or a folder (searched through its subfolders) and lands\n"
           "in DIR under its path relative to that folder. Existing outputs are skipped (--force replaces\n"
           "them); exit code 0 when every file was written or skipped, 1 when any failed, 2 for usage errors.\n"
           "  --out-dir DIR         render every IN into DIR\n"
           "  --format F            wav, flac, aiff or ogg (default: each input's own format)\n"
           "  --presets A,B,...     each input through each factory preset, into DIR/<preset name>/;\n"
           "                        the preset stands where this option stands among the settings\n"
           "  --all-presets         the same with every factory preset\n"
           "  --jobs N              files rendered at once (default: the number of cores)\n"
           "  --dry-run             list what would be written and stop\n";
}
}
