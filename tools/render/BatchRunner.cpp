/*
 * Runs render jobs on a pool of worker threads fed through two queues. The calling thread builds
 * and sets up each job's processor, pushes the task onto ready, and waits on finished with a
 * timeout to report results and progress. Workers take from ready, render, and push to finished.
 * Each Task is owned by the calling thread's inProgress list, while the queues hold only raw
 * pointers to it.
 */
#include "render/BatchRunner.h"

#include "render/ParameterSettings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <thread>

namespace Tarnwhelm
{
namespace
{
    // How often the calling thread wakes to report progress and notice a stop.
    constexpr int progressIntervalMs = 100;
}

// progress is atomic because a worker writes it while the calling thread reads it. result and
// summary are read only after the task comes back through finished, whose mutex orders those
// accesses.
struct BatchRunner::Task
{
    explicit Task (const BatchJob& jobToRun) : job (jobToRun) {}

    const BatchJob& job;
    std::unique_ptr<TarnwhelmProcessor> processor;
    std::atomic<double> progress { 0.0 };
    juce::Result result = juce::Result::ok();
    RenderSummary summary;
};

/** Tasks handed from one thread to another. */
class BatchRunner::TaskQueue
{
public:
    void push (Task* task)
    {
        {
            const std::lock_guard lock (mutex);
            tasks.push_back (task);
        }

        changed.notify_one();
    }

    /** Lets every waiting take() return nullptr once the queue is empty. */
    void close()
    {
        {
            const std::lock_guard lock (mutex);
            closed = true;
        }

        changed.notify_all();
    }

    /** Waits for a task; nullptr when the queue is closed and empty. */
    Task* take()
    {
        std::unique_lock lock (mutex);
        // Waiters still receive queued tasks after close; they get nullptr only once the queue is
        // both closed and empty.
        changed.wait (lock, [this] { return closed || ! tasks.empty(); });
        return popFront();
    }

    /** Waits up to timeoutMs for a task; nullptr when none came. */
    Task* takeWithin (int timeoutMs)
    {
        std::unique_lock lock (mutex);
        // Unlike take, this wait does not return early on close; an empty queue after the timeout
        // gives nullptr.
        changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return ! tasks.empty(); });
        return popFront();
    }

private:
    Task* popFront()
    {
        if (tasks.empty())
            return nullptr;

        auto* task = tasks.front();
        tasks.pop_front();
        return task;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task*> tasks;
    bool closed = false;
};

BatchRunner::BatchRunner (const RenderOptions& optionsToUse, std::function<bool()> shouldStop)
    : options (optionsToUse), stopRequested (std::move (shouldStop))
{
}

void BatchRunner::run (const std::vector<const BatchJob*>& jobs, const FileFinished& onFileFinished, const Progress& onProgress)
{
    TaskQueue ready, finished;
    // There are never more workers than jobs: two files with eight jobs start two threads.
    const auto numWorkers = juce::jmin ((size_t) options.jobs, jobs.size());
    std::vector<std::thread> workers;

    for (size_t i = 0; i < numWorkers; ++i)
    {
        workers.emplace_back ([this, &ready, &finished]
        {
            while (auto* task = ready.take())
            {
                renderTask (*task);
                finished.push (task);
            }
        });
    }

    std::vector<std::unique_ptr<Task>> inProgress;
    size_t next = 0, done = 0;

    for (;;)
    {
        // One task more than workers, so a worker that finishes finds its next processor set up.
        while (! stopRequested() && next < jobs.size() && inProgress.size() < numWorkers + 1)
            inProgress.push_back (startTask (*jobs[next++], ready, finished));

        // The list is empty only when every started task has come back and no more will start,
        // which ends the loop.
        if (inProgress.empty())
            break;

        if (auto* task = finished.takeWithin (progressIntervalMs))
        {
            onFileFinished (task->job, task->result, task->summary);
            ++done;
            // Destroys the processor here, on the message thread.
            inProgress.erase (std::find_if (inProgress.begin(), inProgress.end(), [task] (const auto& t) { return t.get() == task; }));
        }

        // Example: three files done and two in progress at 0.5 and 0.25 report 3.75.
        onProgress (std::accumulate (inProgress.begin(), inProgress.end(), (double) done,
                                     [] (double sum, const auto& task) { return sum + task->progress.load(); }));
    }

    // By now every task has come back, so ready is empty and each worker's take returns nullptr.
    ready.close();

    for (auto& worker : workers)
        worker.join();
}

std::unique_ptr<BatchRunner::Task> BatchRunner::startTask (const BatchJob& job, TaskQueue& ready, TaskQueue& finished) const
{
    auto task = std::make_unique<Task> (job);
    // The processor is created and prepared here, on the calling thread, as the class requires.
    task->processor = std::make_unique<TarnwhelmProcessor>();
    task->result = ParameterSettings (*task->processor).prepareForRender (job.settings, options.processing);

    const auto folder = job.output.getParentDirectory();

    // The output's folder is created before rendering; a task whose settings already failed skips
    // this step.
    if (task->result.wasOk() && folder.createDirectory().failed())
        task->result = juce::Result::fail ("cannot create the folder " + folder.getFullPathName() + "; check the output folder is writable");

    (task->result.wasOk() ? ready : finished).push (task.get());
    return task;
}

void BatchRunner::renderTask (Task& task) const
{
    // Each task gets its own format manager, so workers share none.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    AudioFileRenderer renderer (*task.processor, formats);
    renderer.onProgress = [&task] (double progress) { task.progress = progress; };
    // The stop check is passed on, so a stop makes the render give up and remove its temporary
    // file.
    renderer.shouldStop = stopRequested;

    task.result = renderer.open (task.job.input);

    // The render runs only when the input opened; otherwise the open error stands as the result.
    if (task.result.wasOk())
        task.result = renderer.render (task.job.output, options.blockSize, task.summary);
}
}
