#pragma once

#include "render/AudioFileRenderer.h"
#include "render/BatchPlan.h"

#include <functional>
#include <memory>

namespace Tarnwhelm
{
/** Renders jobs on several worker threads, each file through a fresh processor, so a file's
    output does not depend on the number of workers or the order.

    The calling thread must be the message thread: it creates, sets up and destroys every
    processor, because the processor's destructor holds the message thread, which would keep a
    worker waiting for a message loop the tool never runs. The workers only open, render and
    write files. */
class BatchRunner
{
public:
    using FileFinished = std::function<void (const BatchJob& job, const juce::Result& result, const RenderSummary& summary)>;
    /** Files done, counting the part done of those in progress. */
    using Progress = std::function<void (double filesDone)>;

    BatchRunner (const RenderOptions& options, std::function<bool()> stopRequested);

    /** Returns when every job is finished, or when a stop was requested and the files in
        progress have given up (leaving no temporary file). Both callbacks run on this thread. */
    void run (const std::vector<const BatchJob*>& jobs, const FileFinished& onFileFinished, const Progress& onProgress);

private:
    struct Task;
    class TaskQueue;

    std::unique_ptr<Task> startTask (const BatchJob& job, TaskQueue& ready, TaskQueue& finished) const;
    void renderTask (Task& task) const;

    const RenderOptions& options;
    std::function<bool()> stopRequested;
};
}
