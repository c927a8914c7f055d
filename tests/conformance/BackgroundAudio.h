#pragma once

#include "CheckReport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace Tarnwhelm::Conformance
{
/** Streams test signal through a processor on a thread of its own, as a host's audio thread
    does, until destroyed. Keeps the first output problem it sees. */
class BackgroundAudio
{
public:
    BackgroundAudio (juce::AudioProcessor& processor, double sampleRate, int maximumBlockSize, CheckReport& report);
    ~BackgroundAudio();

    /** Ends the audio thread; the problem, if any, stays readable. */
    void stop();

    juce::String getProblem() const;
    juce::int64 getBlocks() const noexcept  { return blocks.load(); }

private:
    void run();

    juce::AudioProcessor& processor;
    const double sampleRate;
    const int maximumBlockSize;
    CheckReport& report;
    std::atomic<bool> keepRunning { true };
    std::atomic<juce::int64> blocks { 0 };
    juce::String problem;
    std::thread thread;
};
}
