/*
 * Runs one tarnwhelm-render call. It parses the arguments, hands the batch form to BatchPlan and
 * BatchRender, and otherwise dispatches on the mode: printing usage or lists, writing the demo, or
 * rendering one file. Outside the batch run, every failure ends as one error line on the error
 * stream and exit code 2. A single-file render checks the targets, opens the input, applies the
 * settings, optionally attaches progress and spectrum hooks, renders, and prints a summary.
 */
#include "render/RenderTool.h"

#include "render/AudioFileRenderer.h"
#include "render/BatchRender.h"
#include "render/DemoSignal.h"
#include "render/ParameterSettings.h"
#include "render/SpectrumPlot.h"

#include "processor/ParameterIDs.h"

#include <cmath>
#include <ostream>

namespace Tarnwhelm
{
namespace
{
    // The exit code for any failure outside the batch run; BatchRender returns its own codes.
    constexpr int exitError = 2;
    constexpr double demoSampleRate = 48000.0;
    // Short inputs finish quickly, so the progress bar appears only for inputs longer than three
    // seconds.
    constexpr double progressBarMinimumSeconds = 3.0;

    juce::String decibels (float gain)
    {
        // Gains at or below the -120 dB floor print as "-120.0 dBFS", so silence gives a finite
        // number.
        return juce::String (juce::Decibels::gainToDecibels (gain, -120.0f), 1) + " dBFS";
    }

    juce::String lufs (double loudness)
    {
        // A non-finite loudness, such as the -inf that IntegratedLoudness returns when nothing
        // passed the gate, prints as "-inf LUFS".
        return (std::isfinite (loudness) ? juce::String (loudness, 1) : juce::String ("-inf")) + " LUFS";
    }

    // The three crossover values are read after the settings have been applied, so the plot marks
    // the crossovers actually used.
    std::array<float, 3> currentCrossovers (const TarnwhelmProcessor& processor)
    {
        std::array<float, 3> crossovers {};

        for (int i = 0; i < 3; ++i)
            crossovers[(size_t) i] = processor.parameters.getRawParameterValue (ParameterIDs::crossover (i))->load();

        return crossovers;
    }

    juce::String describe (const RenderSummary& summary)
    {
        return "rendered " + juce::String (summary.seconds, 2) + " s; peak in " + decibels (summary.inputPeak)
             + ", out " + decibels (summary.outputPeak) + "; RMS in " + decibels (summary.inputRms)
             + ", out " + decibels (summary.outputRms) + "; loudness in " + lufs (summary.inputLufs)
             + ", out " + lufs (summary.outputLufs) + "; " + juce::String (summary.realtimeFactor, 1) + "x realtime";
    }
}

RenderTool::RenderTool (std::ostream& standardOutput, std::ostream& standardError, bool errorIsTerminal)
    : out (standardOutput), err (standardError), progressAllowed (errorIsTerminal)
{
}

// A successful batch plan returns BatchRender's exit code directly. A failed parse or plan falls
// through to the shared error line and exit code 2.
int RenderTool::run (const juce::StringArray& arguments)
{
    RenderOptions options;
    auto result = parseRenderOptions (arguments, options);

    if (result.wasOk() && options.mode == RenderOptions::Mode::batch)
    {
        BatchPlan plan;
        result = plan.build (options);

        if (result.wasOk())
            return BatchRender (out, err, progressAllowed).run (options, plan);
    }

    if (result.wasOk())
        result = execute (options);

    if (result.failed())
    {
        err << "tarnwhelm-render: error: " << result.getErrorMessage() << std::endl;
        return exitError;
    }

    return 0;
}

juce::Result RenderTool::execute (const RenderOptions& options)
{
    switch (options.mode)
    {
        case RenderOptions::Mode::help:
            out << renderUsage();
            return juce::Result::ok();

        case RenderOptions::Mode::listParameters:
        {
            // A processor is built only to enumerate its parameters; no audio is processed.
            TarnwhelmProcessor processor;
            out << ParameterSettings (processor).describeParameters();
            return juce::Result::ok();
        }

        case RenderOptions::Mode::listPresets:
            out << ParameterSettings::describeFactoryPresets();
            return juce::Result::ok();

        case RenderOptions::Mode::demo:
            return writeDemo (options);

        case RenderOptions::Mode::render:
            return renderFile (options);

        case RenderOptions::Mode::batch:
            break; // run() hands the batch form to BatchRender, for its own exit codes
    }

    return juce::Result::fail ("unknown mode");
}

// Every refusal comes before any audio work. --force covers both OUT and the plot, and the plot
// must have a .png extension.
juce::Result RenderTool::checkOutputTarget (const RenderOptions& options) const
{
    if (options.output == options.input)
        return juce::Result::fail ("the output would overwrite the input " + options.input.getFullPathName() + "; choose another output file");

    if (options.output.isDirectory())
        return juce::Result::fail (options.output.getFullPathName() + " is a folder; give an output file name");

    if (options.output.exists() && ! options.force)
        return juce::Result::fail (options.output.getFullPathName() + " already exists; add --force to replace it");

    if (options.plot != juce::File() && ! options.plot.hasFileExtension ("png"))
        return juce::Result::fail ("the plot " + options.plot.getFullPathName() + " must be a .png file");

    if (options.plot != juce::File() && options.plot.exists() && ! options.force)
        return juce::Result::fail (options.plot.getFullPathName() + " already exists; add --force to replace it");

    return juce::Result::ok();
}

juce::Result RenderTool::writeDemo (const RenderOptions& options)
{
    if (auto check = checkOutputTarget (options); check.failed())
        return check;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto demo = createDemoSignal (demoSampleRate);

    if (auto written = AudioFileRenderer::writeBuffer (formats, options.output, demo, demoSampleRate); written.failed())
        return written;

    out << "wrote an 8-second demo to " << options.output.getFullPathName() << std::endl;
    return juce::Result::ok();
}

// The target check comes first, then opening the input, then the settings, so a bad output or
// input fails before any parameter is touched.
juce::Result RenderTool::renderFile (const RenderOptions& options)
{
    if (auto check = checkOutputTarget (options); check.failed())
        return check;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    TarnwhelmProcessor processor;
    AudioFileRenderer renderer (processor, formats);

    if (auto opened = renderer.open (options.input); opened.failed())
        return opened;

    if (auto prepared = ParameterSettings (processor).prepareForRender (options.settings, options.processing); prepared.failed())
        return prepared;

    const auto showBar = progressAllowed && ! options.quiet && renderer.getLengthInSeconds() > progressBarMinimumSeconds;

    if (showBar)
        renderer.onProgress = [this] (double progress) { showProgress (progress); };

    std::unique_ptr<SpectrumPlot> plot;

    if (options.plot != juce::File())
    {
        plot = std::make_unique<SpectrumPlot> (renderer.getSampleRate(), currentCrossovers (processor));
        // The lambda captures plot by reference; both plot and renderer live until this function
        // returns, so the callback never outlives it.
        renderer.onBlock = [&plot] (const auto& input, const auto& output) { plot->addBlock (input, output); };
    }

    RenderSummary summary;
    const auto rendered = renderer.render (options.output, options.blockSize, summary);

    // Sixty spaces cover the widest bar line, which is 47 characters ("[", 40 cells, "] ",
    // "100%"), before the summary goes to out.
    if (showBar)
        err << "\r" << std::string (60, ' ') << "\r" << std::flush;

    if (rendered.failed())
        return rendered;

    out << describe (summary) << std::endl;
    out << "wrote " << options.output.getFullPathName() << std::endl;

    if (plot == nullptr)
        return juce::Result::ok();

    if (auto plotted = plot->writePng (options.plot); plotted.failed())
        return plotted;

    out << "wrote " << options.plot.getFullPathName() << std::endl;
    return juce::Result::ok();
}

// The bar is redrawn only when the whole-number percent changes. For example, 0.537 gives 53%, and
// 53 * 40 / 100 = 21 filled cells followed by 19 dots; out-of-range progress is clamped to 0 to
// 100.
void RenderTool::showProgress (double progress)
{
    constexpr int width = 40;
    const auto percent = juce::jlimit (0, 100, (int) (progress * 100.0));

    if (percent == lastProgressPercent)
        return;

    lastProgressPercent = percent;
    const auto filled = percent * width / 100;
    err << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), '.') << "] " << percent << "%" << std::flush;
}
}
