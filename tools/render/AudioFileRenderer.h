#pragma once

#include "processor/TarnwhelmProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace Tarnwhelm
{
/** Level figures of one render, for the closing summary line. */
struct RenderSummary
{
    double seconds = 0.0;
    float inputPeak = 0.0f, outputPeak = 0.0f;
    float inputRms = 0.0f, outputRms = 0.0f;
    /** Integrated loudness in LUFS of the input and of the output as written. */
    double inputLufs = 0.0, outputLufs = 0.0;
    double realtimeFactor = 0.0;
};

/** Streams an audio file through the processor block by block, as a host would, and writes the
    result next to the target first so that a failure leaves no half-written file. */
class AudioFileRenderer
{
public:
    using BlockObserver = std::function<void (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)>;

    AudioFileRenderer (TarnwhelmProcessor& processorToUse, juce::AudioFormatManager& formats);

    /** Opens the input; fails for unreadable files, unknown formats and more than two channels. */
    juce::Result open (const juce::File& input);

    /** Processes the opened input into output (format from its extension). */
    juce::Result render (const juce::File& output, int blockSize, RenderSummary& summary);

    double getLengthInSeconds() const;
    double getSampleRate() const;

    std::function<void (double progress)> onProgress;
    BlockObserver onBlock;
    /** Asked before every block; true ends the render with a failure and removes the temporary file. */
    std::function<bool()> shouldStop;

    /** A writer for the file's extension: 32-bit float WAV, 24-bit AIFF or FLAC, or Ogg Vorbis. */
    static std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormatManager& formats, const juce::File& target,
                                                                  std::unique_ptr<juce::OutputStream> stream,
                                                                  double sampleRate, int numChannels, juce::String& error);

    /** Writes a whole buffer to a file through a temporary file beside it. */
    static juce::Result writeBuffer (juce::AudioFormatManager& formats, const juce::File& target,
                                     const juce::AudioBuffer<float>& buffer, double sampleRate);

private:
    void prepareProcessor (int numChannels, double sampleRate, int blockSize);

    TarnwhelmProcessor& processor;
    juce::AudioFormatManager& formatManager;
    std::unique_ptr<juce::AudioFormatReader> reader;
};
}
