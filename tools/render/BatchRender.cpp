/*
 * Runs the batch form once its plan is made. A dry run only prints each job and the counts.
 * Otherwise it reports the skipped jobs, hands the rest to a BatchRunner that checks StopSignals,
 * and turns the outcome into an exit code.
 */
#include "render/BatchRender.h"

#include "render/BatchProgress.h"
#include "render/BatchRunner.h"
#include "render/StopSignals.h"

#include <ostream>

namespace Tarnwhelm
{
namespace
{
    constexpr int exitFailed = 1;
    constexpr int exitSignalBase = 128;
}

BatchRender::BatchRender (std::ostream& standardOutput, std::ostream& standardError, bool errorIsTerminal)
    : out (standardOutput), err (standardError), progressAllowed (errorIsTerminal)
{
}

int BatchRender::run (const RenderOptions& options, const BatchPlan& plan)
{
    if (! options.dryRun)
        return render (options, plan);

    listPlan (plan);
    return 0;
}

void BatchRender::listPlan (const BatchPlan& plan)
{
    int toWrite = 0;

    for (const auto& job : plan.getJobs())
    {
        toWrite += job.skip ? 0 : 1;
        out << (job.skip ? "would skip " : "would write ") << job.output.getFullPathName()
            << (job.skip ? " (it exists)" : " from " + job.input.getFullPathName()) << std::endl;
    }

    // The skip count is the job total minus the files to write.
    out << toWrite << " to write, " << (int) plan.getJobs().size() - toWrite << " to skip" << std::endl;
}

int BatchRender::render (const RenderOptions& options, const BatchPlan& plan)
{
    std::vector<const BatchJob*> toRender;

    for (const auto& job : plan.getJobs())
        if (! job.skip)
            toRender.push_back (&job);

    // The bar needs both a terminal on err and no --quiet; the per-file lines need only the
    // absence of --quiet.
    BatchProgress progress (out, err, progressAllowed && ! options.quiet, ! options.quiet, (int) toRender.size());

    // Skipped files are reported before rendering starts, because the runner is never given them.
    for (const auto& job : plan.getJobs())
        if (job.skip)
            progress.fileSkipped (job);

    StopSignals signals;
    BatchRunner runner (options, [&signals] { return signals.stopRequested(); });

    runner.run (toRender,
                [&] (const BatchJob& job, const juce::Result& result, const RenderSummary& summary)
                {
                    // A file given up for a stop is no failure of that file.
                    if (! (result.failed() && signals.stopRequested()))
                        progress.fileFinished (job, result, summary);
                },
                [&progress] (double filesDone) { progress.update (filesDone); });

    progress.summarise();

    if (signals.stopRequested())
    {
        err << "tarnwhelm-render: stopped; the files in progress were removed" << std::endl;
        // Uses the convention of 128 plus the signal number: SIGINT, which is 2 on POSIX systems,
        // gives 130.
        return exitSignalBase + signals.getSignal();
    }

    // A stop is checked first, so it decides the exit code even when some files also failed.
    return progress.getNumFailed() > 0 ? exitFailed : 0;
}
}
