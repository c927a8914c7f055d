/*
 * Runs a processor on a thread of its own from construction until stop, feeding it test signal in
 * randomly sized blocks and keeping the first output-bound violation it finds.
 */
#include "BackgroundAudio.h"

#include "BlockProcessing.h"
#include "OutputBound.h"
#include "TestSignal.h"

namespace Tarnwhelm::Conformance
{
// The thread member is declared last, so every field that run reads is set before the thread
// starts.
BackgroundAudio::BackgroundAudio (juce::AudioProcessor& processorToRun, double rate, int blockSize, CheckReport& checkReport)
    : processor (processorToRun), sampleRate (rate), maximumBlockSize (blockSize), report (checkReport),
      thread ([this] { run(); })
{
}

BackgroundAudio::~BackgroundAudio()
{
    stop();
}

void BackgroundAudio::stop()
{
    keepRunning = false;

    if (thread.joinable())
        thread.join();
}

juce::String BackgroundAudio::getProblem() const
{
    // The problem is returned only after the thread is joined, so the string is never read while
    // run may still write it.
    return thread.joinable() ? juce::String ("still running") : problem;
}

void BackgroundAudio::run()
{
    TestSignal signal (sampleRate, 11);
    juce::Random blockSizes (11);
    juce::AudioBuffer<float> buffer (2, maximumBlockSize);

    while (keepRunning)
    {
        const auto n = blockSizes.nextInt ({ 1, maximumBlockSize + 1 });
        signal.fill (buffer, n);
        processSamples (processor, buffer, n);
        ++blocks;
        report.addBlocks (1);

        if (problem.isEmpty())
            problem = OutputBound::findViolation (buffer, 2, n);
    }
}
}
