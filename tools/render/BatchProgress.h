#pragma once

#include "render/AudioFileRenderer.h"
#include "render/BatchPlan.h"

#include <iosfwd>
#include <string>

namespace Tarnwhelm
{
/** What a person sees of a batch: one overall bar on a terminal (files done, elapsed, time
    left), a line per finished file, one line per failure and a closing summary. */
class BatchProgress
{
public:
    /** showBar: draw the bar on err; showFiles: a line on out for every file written or skipped. */
    BatchProgress (std::ostream& out, std::ostream& err, bool showBar, bool showFiles, int filesToRender);

    void fileSkipped (const BatchJob& job);
    void fileFinished (const BatchJob& job, const juce::Result& result, const RenderSummary& summary);
    void update (double filesDone);

    /** Files written, skipped and failed, the audio duration and the speed. */
    void summarise();

    int getNumFailed() const  { return failed; }

private:
    void clearBar();
    double elapsedSeconds() const;

    std::ostream& out;
    std::ostream& err;
    const bool showBar, showFiles;
    const int total;
    const juce::uint32 started = juce::Time::getMillisecondCounter();
    int written = 0, skipped = 0, failed = 0;
    double audioSeconds = 0.0;
    std::string lastBar;
};
}
