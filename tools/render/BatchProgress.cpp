/*
 * Reports a batch on two streams. Per-file lines and the closing summary go to out; failures and
 * the bar go to err. The bar is redrawn in place with carriage returns and erased before each
 * finished-file line and before the summary. Counters for written, skipped and failed files, and
 * the audio seconds written, feed the summary.
 */
#include "render/BatchProgress.h"

#include <ostream>

namespace Tarnwhelm
{
namespace
{
    constexpr int barWidth = 30;

    juce::String minutesAndSeconds (double seconds)
    {
        // Rounds to whole seconds first: 125.4 gives 125, printed as "2:05".
        const auto whole = juce::roundToInt (seconds);
        return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    }
}

BatchProgress::BatchProgress (std::ostream& standardOutput, std::ostream& standardError, bool drawBar, bool listFiles, int filesToRender)
    : out (standardOutput), err (standardError), showBar (drawBar), showFiles (listFiles), total (filesToRender)
{
}

double BatchProgress::elapsedSeconds() const
{
    return (juce::Time::getMillisecondCounter() - started) / 1000.0;
}

void BatchProgress::fileSkipped (const BatchJob& job)
{
    ++skipped;

    if (showFiles)
        out << "skipped " << job.output.getFullPathName() << " (it exists; --force replaces it)" << std::endl;
}

void BatchProgress::fileFinished (const BatchJob& job, const juce::Result& result, const RenderSummary& summary)
{
    clearBar();

    if (result.failed())
    {
        ++failed;
        err << "tarnwhelm-render: failed " << job.input.getFullPathName() << ": " << result.getErrorMessage() << std::endl;
        return;
    }

    ++written;
    audioSeconds += summary.seconds;

    if (showFiles)
        out << "wrote " << job.output.getFullPathName() << " (" << juce::String (summary.seconds, 2) << " s)" << std::endl;
}

void BatchProgress::update (double filesDone)
{
    if (! showBar)
        return;

    // With no files to render, the bar shows full rather than dividing by zero.
    const auto fraction = total > 0 ? juce::jlimit (0.0, 1.0, filesDone / total) : 1.0;
    const auto elapsed = elapsedSeconds();
    const auto filled = (size_t) (fraction * barWidth);
    // Time left extrapolates the pace so far. Example: 40 s elapsed at a quarter done gives 40 ×
    // 0.75 / 0.25 = 120 s, shown as "2:00". When nothing is done yet it shows "-:--".
    const auto left = fraction > 0.0 ? minutesAndSeconds (elapsed * (1.0 - fraction) / fraction) : juce::String ("-:--");

    const auto bar = "[" + std::string (filled, '#') + std::string ((size_t) barWidth - filled, '.') + "] "
                   + std::to_string (written + failed) + "/" + std::to_string (total) + " files, "
                   + minutesAndSeconds (elapsed).toStdString() + " elapsed, " + left.toStdString() + " left";

    // Unchanged text is not written again, so repeated updates with the same figures add no
    // output.
    if (bar == lastBar)
        return;

    lastBar = bar;
    err << "\r" << bar << std::flush;
}

void BatchProgress::clearBar()
{
    if (lastBar.empty())
        return;

    // Spaces as wide as the old bar blank it, then the cursor returns to the start of the line for
    // the next text.
    err << "\r" << std::string (lastBar.size(), ' ') << "\r" << std::flush;
    lastBar.clear();
}

void BatchProgress::summarise()
{
    clearBar();
    const auto elapsed = elapsedSeconds();
    // Speed is seconds of audio written per wall-clock second since construction; it is 0 when no
    // time has passed.
    const auto speed = elapsed > 0.0 ? audioSeconds / elapsed : 0.0;

    out << written << " written, " << skipped << " skipped, " << failed << " failed; "
        << juce::String (audioSeconds, 1) << " s of audio in " << juce::String (elapsed, 1) << " s, "
        << juce::String (speed, 1) << "x real time" << std::endl;
}
}
