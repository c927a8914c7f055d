/*
 * Turns the batch options into a list of jobs before any file is written. build checks the output
 * folder, collects the source files, expands the settings once per preset, and tries every setting
 * on a scratch processor. It then derives one output path per source and variant and rejects
 * outputs that clash with each other or with an input. findSources, settingVariants and outputFor
 * only read the options; build alone fills the jobs that getJobs returns.
 */
#include "render/BatchPlan.h"

#include "processor/TarnwhelmProcessor.h"
#include "render/ParameterSettings.h"
#include "render/PortableFileName.h"

#include <map>

namespace Tarnwhelm
{
namespace
{
    /** The extensions the tool writes; an input in any other format is written as WAV. */
    const juce::StringArray writtenExtensions { ".wav", ".aif", ".aiff", ".flac", ".ogg" };

    // An explicit format wins. Otherwise the input's own extension is kept, lowercased, when the
    // tool writes it, so "Take.AIFF" gives ".aiff" and "loop.mp3" gives ".wav".
    juce::String outputExtension (const RenderOptions& options, const juce::File& input)
    {
        // The format is joined after a dot, so "flac" gives ".flac".
        if (options.format.isNotEmpty())
            return "." + options.format;

        const auto own = input.getFileExtension().toLowerCase();
        return writtenExtensions.contains (own) ? own : juce::String (".wav");
    }

    juce::String describeClash (const juce::File& first, const juce::File& second, const juce::File& output)
    {
        return first.getFullPathName() + " and " + second.getFullPathName() + " would both be written to " + output.getFullPathName();
    }
}

juce::Result BatchPlan::build (const RenderOptions& options)
{
    // Checked first, since every output path is built under this folder.
    if (options.outputFolder.existsAsFile())
        return juce::Result::fail ("the output folder " + options.outputFolder.getFullPathName() + " is a file; give a folder to --out-dir");

    // Needed before findSources, which keeps only the files whose extension a registered format
    // claims.
    formats.registerBasicFormats();
    std::vector<Source> sources;

    if (auto found = findSources (options, sources); found.failed())
        return found;

    // Every setting of every variant is applied to a throwaway processor, so a setting that does
    // not apply fails the whole plan here rather than partway through the batch.
    TarnwhelmProcessor scratch;
    const auto variants = settingVariants (options);

    for (const auto& variant : variants)
        for (const auto& setting : variant.second)
            if (auto applied = ParameterSettings (scratch).apply (setting); applied.failed())
                return applied;

    // Jobs follow source order, each source once per variant. skip is decided now, from whether
    // the output exists at planning time.
    for (const auto& source : sources)
    {
        for (const auto& [presetFolder, settings] : variants)
        {
            const auto output = outputFor (options, source, presetFolder);
            jobs.push_back ({ source.file, output, settings, output.exists() && ! options.force });
        }
    }

    return checkOutputsAreDistinct();
}

// A path given as a file is taken as it is, without an extension check, and its name is its
// relative path. A folder is searched through all its subfolders.
juce::Result BatchPlan::findSources (const RenderOptions& options, std::vector<Source>& sources) const
{
    for (const auto& input : options.inputs)
    {
        if (input.existsAsFile())
        {
            sources.push_back ({ input, input.getFileName() });
            continue;
        }

        if (! input.isDirectory())
            return juce::Result::fail ("input " + input.getFullPathName() + " does not exist; check the path");

        auto found = input.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true);
        // Sorting keeps the job order the same on every run, whatever order the file system lists
        // files in.
        found.sort();

        // Files under the output folder are left out, so rendering into a folder inside an input
        // does not pick up earlier outputs as new inputs.
        for (const auto& file : found)
            if (! file.isAChildOf (options.outputFolder) && formats.findFormatForFileExtension (file.getFileExtension()) != nullptr)
                sources.push_back ({ file, file.getRelativePathFrom (input) });
    }

    if (sources.empty())
        return juce::Result::fail ("found no WAV, AIFF, FLAC or Ogg Vorbis files in the inputs outside " + options.outputFolder.getFullPathName());

    return juce::Result::ok();
}

// Each preset's settings with the preset in the place --presets took; without presets, the
// settings as given into the output folder itself.
std::vector<std::pair<juce::String, std::vector<SettingSource>>> BatchPlan::settingVariants (const RenderOptions& options) const
{
    // Without a preset position there is one variant with an empty folder name, which outputFor
    // reads as the output folder itself.
    if (! options.presetPosition.has_value())
        return { { {}, options.settings } };

    std::vector<std::pair<juce::String, std::vector<SettingSource>>> variants;

    for (const auto& preset : options.presets)
    {
        auto settings = options.settings;
        // Example: settings a, b with position 1 and preset P give a, P, b.
        settings.insert (settings.begin() + (std::ptrdiff_t) *options.presetPosition, { SettingSource::Kind::factoryPreset, preset });
        variants.emplace_back (makePortableFileName (preset), std::move (settings));
    }

    return variants;
}

// Example: output folder out, preset folder Warm and relative path drums/kick.aif with no format
// give out/Warm/drums/kick.aif. Each part of the relative path is passed through
// makePortableFileName.
juce::File BatchPlan::outputFor (const RenderOptions& options, const Source& source, const juce::String& presetFolder) const
{
    auto output = presetFolder.isEmpty() ? options.outputFolder : options.outputFolder.getChildFile (presetFolder);
    auto parts = juce::StringArray::fromTokens (source.relativePath, juce::File::getSeparatorString(), {});
    // Only the last part, the file name, gets the output extension; folder parts keep their names.
    parts.set (parts.size() - 1, source.file.getFileNameWithoutExtension() + outputExtension (options, source.file));

    for (const auto& part : parts)
        output = output.getChildFile (makePortableFileName (part));

    return output;
}

juce::Result BatchPlan::checkOutputsAreDistinct() const
{
    // Paths are compared in lower case, so two outputs that differ only in letter case count as
    // one path.
    std::map<juce::String, const BatchJob*> byOutput;
    std::map<juce::String, juce::File> inputs;
    juce::StringArray problems;

    // emplace keeps the first of any duplicate inputs; any one of them is enough to name the file
    // that would be overwritten.
    for (const auto& job : jobs)
        inputs.emplace (job.input.getFullPathName().toLowerCase(), job.input);

    for (const auto& job : jobs)
    {
        const auto key = job.output.getFullPathName().toLowerCase();

        // An output that lands on an input is reported instead of a clash, and it is not recorded
        // in byOutput.
        if (const auto input = inputs.find (key); input != inputs.end())
            problems.add (job.input.getFullPathName() + " would overwrite the input " + input->second.getFullPathName());
        else if (const auto [earlier, isNew] = byOutput.emplace (key, &job); ! isNew)
            problems.add (describeClash (earlier->second->input, job.input, job.output));
    }

    // All problems are gathered into one message, so every clash is reported at once.
    if (problems.isEmpty())
        return juce::Result::ok();

    return juce::Result::fail (problems.joinIntoString ("; ") + "; rename the inputs or render them into separate folders");
}
}
