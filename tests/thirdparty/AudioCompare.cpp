// Measures audio files written by third-party hosts, for the host scripts next to this file:
//   tarnwhelm_audio_compare level <file> [skip seconds]                  RMS level in dBFS
//   tarnwhelm_audio_compare residual <reference> <file> [skip seconds]   RMS of the difference in dB
//                                                                        relative to the reference's RMS
// Hosts start with a fade or a settling time, so the first seconds can be left out.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <optional>

namespace
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate;
};

std::optional<Audio> readAudio (const juce::String& path)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File::getCurrentWorkingDirectory().getChildFile (path)));

    if (reader == nullptr)
        return std::nullopt;

    Audio audio { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples), reader->sampleRate };
    reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
    return audio;
}

/** Mean square over every channel from `start`, of `audio` minus `subtracted` when given. */
double meanSquare (const juce::AudioBuffer<float>& audio, int start, const juce::AudioBuffer<float>* subtracted = nullptr)
{
    double sum = 0.0;
    const auto end = subtracted != nullptr ? juce::jmin (audio.getNumSamples(), subtracted->getNumSamples()) : audio.getNumSamples();

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = start; i < end; ++i)
        {
            const auto value = (double) audio.getSample (channel, i)
                             - (subtracted != nullptr ? (double) subtracted->getSample (channel, i) : 0.0);
            sum += value * value;
        }

    return sum / juce::jmax (1, (end - start) * audio.getNumChannels());
}

double decibels (double power)  { return 10.0 * std::log10 (juce::jmax (power, 1.0e-30)); }

int fail (const char* message)
{
    std::fprintf (stderr, "tarnwhelm_audio_compare: %s\n", message);
    return 2;
}
}

int main (int argc, char** argv)
{
    const juce::StringArray arguments (argv + 1, argc - 1);
    const auto mode = arguments[0];
    const auto isResidual = mode == "residual";

    if (! (isResidual || mode == "level") || arguments.size() < (isResidual ? 3 : 2))
        return fail ("usage: level <file> [skip seconds] | residual <reference> <file> [skip seconds]");

    const auto reference = readAudio (arguments[1]);
    const auto other = isResidual ? readAudio (arguments[2]) : reference;

    if (! reference || ! other)
        return fail ("cannot read an input file");

    if (reference->samples.getNumChannels() != other->samples.getNumChannels() || reference->sampleRate != other->sampleRate)
        return fail ("the files differ in channel count or sample rate");

    const auto start = juce::roundToInt (arguments[isResidual ? 3 : 2].getDoubleValue() * reference->sampleRate);
    const auto level = meanSquare (reference->samples, start);
    const auto residual = meanSquare (other->samples, start, &reference->samples);
    std::printf ("%.1f\n", isResidual ? decibels (residual) - decibels (level) : decibels (level));
    return 0;
}
