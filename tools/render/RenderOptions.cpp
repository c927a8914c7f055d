#include "render/RenderOptions.h"

namespace Tarnwhelm
{
namespace
{
    constexpr int maximumBlockSize = 65536;

    juce::File fileFromArgument (const juce::String& argument)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }

    juce::Result fail (const juce::String& message)  { return juce::Result::fail (message); }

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

    juce::Result parseBlockSize (const juce::String& text, int& blockSize)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 6
            || trimmed.getIntValue() < 1 || trimmed.getIntValue() > maximumBlockSize)
            return fail ("block size '" + text + "' is not a whole number from 1 to " + juce::String (maximumBlockSize)
                         + "; give e.g. --block-size 512");

        blockSize = trimmed.getIntValue();
        return juce::Result::ok();
    }

    juce::Result parseOversampling (const juce::String& text, std::optional<int>& oversampling)
    {
        const auto trimmed = text.trim();

        if (trimmed != "1" && trimmed != "2" && trimmed != "4" && trimmed != "8")
            return fail ("oversampling '" + text + "' is not 1, 2, 4 or 8; give e.g. --oversampling 4");

        oversampling = trimmed.getIntValue();
        return juce::Result::ok();
    }

    juce::Result parseOption (const juce::String& option, ArgumentReader& reader, RenderOptions& options)
    {
        juce::String value;
        const auto addSetting = [&] (SettingSource::Kind kind)
        {
            auto result = reader.takeValue (option, value);

            if (result.wasOk())
                options.settings.push_back ({ kind, value });

            return result;
        };

        if (option == "--preset")       return addSetting (SettingSource::Kind::factoryPreset);
        if (option == "--preset-file")  return addSetting (SettingSource::Kind::presetFile);
        if (option == "--state")        return addSetting (SettingSource::Kind::stateFile);
        if (option == "--set")          return addSetting (SettingSource::Kind::parameterValue);
        if (option == "--force")        { options.force = true; return juce::Result::ok(); }
        if (option == "--quiet")        { options.quiet = true; return juce::Result::ok(); }
        if (option == "--list-presets") { options.mode = RenderOptions::Mode::listPresets; return juce::Result::ok(); }
        if (option == "--list-params")  { options.mode = RenderOptions::Mode::listParameters; return juce::Result::ok(); }
        if (option == "--help" || option == "-h") { options.mode = RenderOptions::Mode::help; return juce::Result::ok(); }

        if (option == "--block-size")
        {
            auto result = reader.takeValue (option, value);
            return result.wasOk() ? parseBlockSize (value, options.blockSize) : result;
        }

        if (option == "--oversampling")
        {
            auto result = reader.takeValue (option, value);
            return result.wasOk() ? parseOversampling (value, options.oversampling) : result;
        }

        if (option == "--plot")
        {
            auto result = reader.takeValue (option, value);
            options.plot = fileFromArgument (value);
            return result;
        }

        if (option == "--demo")
        {
            auto result = reader.takeValue (option, value);
            options.mode = RenderOptions::Mode::demo;
            options.output = fileFromArgument (value);
            return result;
        }

        return fail ("unknown option " + option + "; see --help for the options");
    }
}

juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options)
{
    ArgumentReader reader { arguments };
    juce::StringArray positional;

    while (reader.hasMore())
    {
        const auto argument = reader.next();

        if (argument.startsWith ("-") && argument.length() > 1)
        {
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

    if (mode == RenderOptions::Mode::help || mode == RenderOptions::Mode::listPresets || mode == RenderOptions::Mode::listParameters)
        return juce::Result::ok();

    if (mode == RenderOptions::Mode::demo)
        return positional.isEmpty() ? juce::Result::ok()
                                    : fail ("--demo writes one file and takes no other file names; remove '" + positional[0] + "'");

    if (positional.size() != 2)
        return fail ("expected an input and an output file, got " + juce::String (positional.size())
                     + " file names; usage: tarnwhelm-render IN OUT [options]");

    options.input = fileFromArgument (positional[0]);
    options.output = fileFromArgument (positional[1]);
    return juce::Result::ok();
}

juce::String renderUsage()
{
    return "usage: tarnwhelm-render IN OUT [options]\n"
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
           "  --plot FILE.png       picture of the input and output spectra\n"
           "  --force               replace OUT if it exists\n"
           "  --quiet               no progress bar\n"
           "  --demo OUT            write an 8-second stereo demo to OUT\n";
}
}
