/*
 * Renders an audio file offline through a TarnwhelmProcessor and reports peak, RMS, loudness and
 * speed. Open must succeed first, because render relies on the reader it creates. Render writes
 * into a temporary file next to the output and gives the processor a layout with the same channel
 * count in and out. It then streams the input in blocks through processBlock while metering the
 * dry and processed signals. Finally it moves the temporary file over the target. WriteBuffer
 * writes a ready buffer through the same createWriter path. The optional hooks shouldStop, onBlock
 * and onProgress are checked once per block.
 */
#include "render/AudioFileRenderer.h"

#include "render/IntegratedLoudness.h"

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    // Pools all channels: the peak is over every sample, and RMS divides by samples × channels.
    struct LevelAccumulator
    {
        double sumOfSquares = 0.0;
        juce::int64 count = 0;
        float peak = 0.0f;

        void add (const juce::AudioBuffer<float>& buffer, int numSamples)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto* samples = buffer.getReadPointer (channel);

                for (int i = 0; i < numSamples; ++i)
                {
                    // Summed in double so that, over long files, small squares are not lost
                    // against a large running total.
                    sumOfSquares += (double) samples[i] * samples[i];
                    peak = juce::jmax (peak, std::abs (samples[i]));
                }
            }

            // For example, a stereo block of 512 samples adds 1024.
            count += (juce::int64) numSamples * buffer.getNumChannels();
        }

        // Empty input gives 0 instead of dividing by zero.
        float rms() const  { return count > 0 ? (float) std::sqrt (sumOfSquares / (double) count) : 0.0f; }
    };

    // Measures CPU time of the calling thread only, so waiting and other threads are not counted.
    double threadCpuSeconds()
    {
        timespec time {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &time);
        return (double) time.tv_sec + (double) time.tv_nsec * 1.0e-9;
    }
}

AudioFileRenderer::AudioFileRenderer (TarnwhelmProcessor& processorToUse, juce::AudioFormatManager& formats)
    : processor (processorToUse), formatManager (formats)
{
}

juce::Result AudioFileRenderer::open (const juce::File& input)
{
    if (! input.existsAsFile())
        return juce::Result::fail ("input file " + input.getFullPathName() + " does not exist; check the path");

    if (! input.hasReadAccess())
        return juce::Result::fail ("cannot read input file " + input.getFullPathName() + "; check its permissions");

    // Null when no registered format recognises the file.
    reader.reset (formatManager.createReaderFor (input));

    if (reader == nullptr)
        return juce::Result::fail (input.getFullPathName() + " is not a readable audio file; use WAV, AIFF, FLAC or Ogg Vorbis");

    // Limited to mono and stereo, because prepareProcessor builds a canonical set with the same
    // count on input and output.
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail (input.getFileName() + " has " + juce::String (reader->numChannels)
                                   + " channels; only mono and stereo files are supported (mix it down first)");

    // Written as a negated comparison, so NaN is rejected along with zero and negative rates.
    if (! (reader->sampleRate > 0.0))
        return juce::Result::fail (input.getFileName() + " has no valid sample rate");

    return juce::Result::ok();
}

double AudioFileRenderer::getLengthInSeconds() const
{
    // For example, 441000 samples at 44100 Hz gives 10 s. Returns 0 before a successful open.
    return reader != nullptr ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
}

double AudioFileRenderer::getSampleRate() const
{
    return reader != nullptr ? reader->sampleRate : 0.0;
}

std::unique_ptr<juce::AudioFormatWriter> AudioFileRenderer::createWriter (juce::AudioFormatManager& formats, const juce::File& target,
                                                                          std::unique_ptr<juce::OutputStream> stream,
                                                                          double sampleRate, int numChannels, juce::String& error)
{
    // Lower-cased so ".WAV" finds the same format as ".wav".
    const auto extension = target.getFileExtension().toLowerCase();
    auto* format = formats.findFormatForFileExtension (extension);

    if (format == nullptr)
    {
        error = "output format '" + extension + "' is not supported; use .wav, .aif, .aiff, .flac or .ogg";
        return {};
    }

    // A null stream means the temporary file could not be created.
    if (stream == nullptr)
    {
        error = "cannot create a file in " + target.getParentDirectory().getFullPathName() + "; check the folder exists and is writable";
        return {};
    }

    const auto isWav = dynamic_cast<juce::WavAudioFormat*> (format) != nullptr;
    const auto isOgg = dynamic_cast<juce::OggVorbisAudioFormat*> (format) != nullptr;
    // WAV is written with 32 bits and Ogg with 16 at quality index 8. Other formats, such as AIFF
    // and FLAC, get 24.
    const auto bitsPerSample = isWav ? 32 : (isOgg ? 16 : 24);

    // The writer takes the stream only on success. On failure it is not taken, so it is deleted
    // here.
    auto* rawStream = stream.release();
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (rawStream, sampleRate, (unsigned int) numChannels,
                                                                             bitsPerSample, {}, isOgg ? 8 : 0));

    if (writer == nullptr)
    {
        delete rawStream;
        error = "cannot write " + juce::String (numChannels) + "-channel audio at " + juce::String (sampleRate) + " Hz as " + extension;
    }

    return writer;
}

juce::Result AudioFileRenderer::writeBuffer (juce::AudioFormatManager& formats, const juce::File& target,
                                             const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // Only a fully written file replaces the target, so a failure leaves any existing target as it
    // was.
    juce::TemporaryFile temporary (target);
    juce::String error;
    auto writer = createWriter (formats, target, temporary.getFile().createOutputStream(), sampleRate, buffer.getNumChannels(), error);

    if (writer == nullptr)
        return juce::Result::fail (error);

    const auto written = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    // Resetting the writer finishes and closes the file before it is moved.
    writer.reset();

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + target.getFullPathName() + "; check the folder exists and is writable");

    return juce::Result::ok();
}

void AudioFileRenderer::prepareProcessor (int numChannels, double sampleRate, int blockSize)
{
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    processor.setBusesLayout (layout);
    // The rate and block size are set before prepareToPlay, so the processor already reports them
    // while preparing.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

juce::Result AudioFileRenderer::render (const juce::File& output, int blockSize, RenderSummary& summary)
{
    jassert (reader != nullptr);
    const auto numChannels = (int) reader->numChannels;
    const auto sampleRate = reader->sampleRate;

    juce::TemporaryFile temporary (output);
    juce::String error;
    auto writer = createWriter (formatManager, output, temporary.getFile().createOutputStream(), sampleRate, numChannels, error);

    if (writer == nullptr)
        return juce::Result::fail (error);

    prepareProcessor (numChannels, sampleRate, blockSize);

    // The input buffer keeps the dry signal for metering and onBlock, while block is processed in
    // place.
    juce::AudioBuffer<float> input (numChannels, blockSize), block (numChannels, blockSize);
    juce::MidiBuffer midi;
    LevelAccumulator inputLevels, outputLevels;
    IntegratedLoudness inputLoudness (numChannels, sampleRate), outputLoudness (numChannels, sampleRate);
    double cpuSeconds = 0.0;
    const auto length = reader->lengthInSamples;

    // The effect's latency is run out past the input's end (the reader gives silence there) and
    // trimmed from the start, so the output keeps the input's length and timing.
    const auto latency = (juce::int64) processor.getLatencySamples();
    // For example, length 1000, latency 64 and block 512 give reads of 512, 512 and 40 samples,
    // 1064 in total.
    const auto processedLength = length + latency;

    for (juce::int64 position = 0; position < processedLength; position += blockSize)
    {
        // The target is not replaced when stopping, because the temporary file is never moved.
        if (shouldStop && shouldStop())
            return juce::Result::fail ("stopped before " + output.getFullPathName() + " was finished");

        const auto count = (int) juce::jmin ((juce::int64) blockSize, processedLength - position);
        // Shrinks only for the short last block and keeps the allocation.
        input.setSize (numChannels, count, false, false, true);
        block.setSize (numChannels, count, false, false, true);

        // A mono file uses only the left channel, and a stereo file uses both.
        if (! reader->read (&input, 0, count, position, true, numChannels > 1))
            return juce::Result::fail ("reading the input failed at sample " + juce::String (position));

        for (int channel = 0; channel < numChannels; ++channel)
            block.copyFrom (channel, 0, input, channel, 0, count);

        // Only processBlock is timed, so reading, metering and writing are not in realtimeFactor.
        const auto started = threadCpuSeconds();
        processor.processBlock (block, midi);
        cpuSeconds += threadCpuSeconds() - started;

        inputLevels.add (input, count);
        outputLevels.add (block, count);

        if (onBlock)
            onBlock (input, block);

        // Trimmed counts this block's samples still inside the latency. With latency 64, the first
        // block drops 64 and later blocks drop none. Input loudness stops at the input's end, so
        // the silent tail is left out.
        const auto trimmed = (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, latency - position);
        inputLoudness.add (input, 0, (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, length - position));
        outputLoudness.add (block, trimmed, count - trimmed);

        if (! writer->writeFromAudioSampleBuffer (block, trimmed, count - trimmed))
            return juce::Result::fail ("cannot write " + output.getFullPathName() + "; the disk may be full");

        if (onProgress)
            onProgress ((double) (position + count) / (double) processedLength);
    }

    processor.releaseResources();
    // The writer is closed before the move, so the file on disk is complete.
    writer.reset();

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the result into " + output.getFullPathName() + "; check the folder is writable");

    // Measured from the input's length, so the latency tail is not counted.
    summary.seconds = (double) length / sampleRate;
    summary.inputPeak = inputLevels.peak;
    summary.outputPeak = outputLevels.peak;
    summary.inputRms = inputLevels.rms();
    summary.outputRms = outputLevels.rms();
    summary.inputLufs = inputLoudness.getLufs();
    summary.outputLufs = outputLoudness.getLufs();
    // For example, 10 s of audio processed in 0.5 CPU seconds gives 20. It is 0 when no CPU time
    // was measured.
    summary.realtimeFactor = cpuSeconds > 0.0 ? summary.seconds / cpuSeconds : 0.0;
    return juce::Result::ok();
}
}
