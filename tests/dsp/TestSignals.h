#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace Tarnwhelm::Testing
{
/** A buffer holding the same sine on every channel, starting at sample index firstSample. */
inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate,
                                          float amplitude = 0.5f, juce::int64 firstSample = 0)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                  * (double) (firstSample + i) / sampleRate));
    return buffer;
}

/** RMS of one channel from sample start on. */
inline double rmsOf (const juce::AudioBuffer<float>& buffer, int channel, int start = 0)
{
    double sum = 0.0;

    for (int i = start; i < buffer.getNumSamples(); ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

    return std::sqrt (sum / (double) std::max (1, buffer.getNumSamples() - start));
}
}

namespace Tarnwhelm::Testing
{
/** One bar of drums at 120 bpm (two seconds, stereo) over a held bass note: a kick on beats 1
    and 3, a snare on 2 and 4 and a closed hi-hat on every eighth, panned a little right. The
    same rate always gives the same samples. */
inline juce::AudioBuffer<float> makeDrumBar (double sampleRate)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    const auto length = (int) std::lround (2.0 * sampleRate);
    const auto beat = length / 4;
    juce::AudioBuffer<float> bar (2, length);
    juce::Random random (25);

    for (int i = 0; i < length; ++i)
    {
        const auto sinceBeat = (double) (i % beat) / sampleRate;
        const auto sinceEighth = (double) (i % (beat / 2)) / sampleRate;
        const auto noise = 2.0 * random.nextDouble() - 1.0;
        const auto onKickBeat = (i / beat) % 2 == 0;

        const auto kick = onKickBeat ? 0.8 * std::exp (-12.0 * sinceBeat) * std::sin (twoPi * 55.0 * sinceBeat + 20.0 * (1.0 - std::exp (-25.0 * sinceBeat))) : 0.0;
        const auto snare = onKickBeat ? 0.0 : std::exp (-18.0 * sinceBeat) * (0.4 * noise + 0.2 * std::sin (twoPi * 190.0 * sinceBeat));
        const auto hat = 0.12 * std::exp (-60.0 * sinceEighth) * noise;
        const auto bass = 0.15 * std::sin (twoPi * 55.0 * (double) i / sampleRate);
        const auto centre = kick + snare + bass;

        bar.setSample (0, i, (float) (centre + 0.7 * hat));
        bar.setSample (1, i, (float) (centre + hat));
    }

    return bar;
}

/** The source repeated until it is numSamples long. */
inline juce::AudioBuffer<float> loop (const juce::AudioBuffer<float>& source, int numSamples)
{
    juce::AudioBuffer<float> looped (source.getNumChannels(), numSamples);

    for (int start = 0; start < numSamples; start += source.getNumSamples())
        for (int c = 0; c < source.getNumChannels(); ++c)
            looped.copyFrom (c, start, source, c, 0, std::min (source.getNumSamples(), numSamples - start));

    return looped;
}

/** The largest difference between neighbouring samples of a channel from start to end. */
inline float largestStep (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    float largest = 0.0f;

    for (int i = start + 1; i < end; ++i)
        largest = std::max (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));

    return largest;
}
}
