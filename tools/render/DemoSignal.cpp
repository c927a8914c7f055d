/*
 * Synthesises an 8-second stereo groove at 120 BPM for demonstration renders. Drums, then bass and
 * a chord, are added sample by sample into a cleared buffer, and the sum is scaled to a peak of -3
 * dB. The noise comes from a fixed seed, so each call at a given sample rate returns the same
 * samples.
 */
#include "render/DemoSignal.h"

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    constexpr double demoSeconds = 8.0;
    constexpr double beatsPerSecond = 2.0;   // 120 BPM
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // A sine falling from 120 Hz to 45 Hz with a fast decay; t is the time since the hit.
    float kick (double t)
    {
        // The phase is the integral of a frequency of 45 + 75·e^(−30t) Hz, which is 120 Hz at the
        // hit and settles toward 45 Hz.
        const auto phase = twoPi * (45.0 * t + 75.0 * (1.0 - std::exp (-t * 30.0)) / 30.0);
        return (float) (std::sin (phase) * std::exp (-t * 7.0));
    }

    // A band-limited saw note; t is the time since the note started.
    float bass (double t, double noteHz)
    {
        double saw = 0.0;

        // Eight harmonics at 1/n amplitude approximate a saw while leaving out the higher
        // harmonics.
        for (int harmonic = 1; harmonic <= 8; ++harmonic)
            saw += std::sin (twoPi * noteHz * harmonic * t) / harmonic;

        // A fast rise of 1 − e^(−60t) softens the note's start, followed by a slower decay.
        return (float) (0.35 * saw * (1.0 - std::exp (-t * 60.0)) * std::exp (-t * 1.5));
    }

    // An A minor chord with a soft attack.
    float chord (double t)
    {
        static constexpr double notes[] { 220.0, 261.63, 329.63, 440.0 };
        double sum = 0.0;

        for (auto hz : notes)
            sum += std::sin (twoPi * hz * t) + 0.3 * std::sin (twoPi * 2.0 * hz * t);

        // The level ramps linearly to full over the first half second.
        return (float) (0.06 * sum * juce::jmin (1.0, t * 2.0));
    }

    void addDrums (juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        juce::Random random (20261213);
        float hatState = 0.0f, snareState = 0.0f;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            const auto beat = t * beatsPerSecond;
            // Seconds since the last beat. At 2 beats a second, t = 1.3 gives beat 2.6, so 0.3 s
            // has passed since the beat.
            const auto sinceBeat = (beat - std::floor (beat)) / beatsPerSecond;
            const auto sinceEighth = (beat * 2.0 - std::floor (beat * 2.0)) / (beatsPerSecond * 2.0);
            // Odd beat indices are the second and fourth beats of each bar, where the snare plays.
            const auto onBackbeat = ((int) std::floor (beat)) % 2 == 1;

            const auto noise = random.nextFloat() * 2.0f - 1.0f;
            hatState = noise - hatState * 0.2f;
            // snareState moves 35% of the way toward the noise each sample, smoothing it.
            snareState += 0.35f * (noise - snareState);

            const auto kickSample = 0.8f * kick (sinceBeat);
            const auto snareSample = onBackbeat ? 0.5f * snareState * (float) std::exp (-sinceBeat * 18.0) : 0.0f;
            const auto hatSample = 0.12f * (noise - hatState * 0.5f) * (float) std::exp (-sinceEighth * 60.0);

            // Slightly different hat and snare levels in each channel give some stereo width.
            buffer.addSample (0, i, kickSample + snareSample + hatSample * 0.7f);
            buffer.addSample (1, i, kickSample + snareSample * 0.9f + hatSample);
        }
    }

    void addBassAndChord (juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        static constexpr double bassNotes[] { 55.0, 55.0, 65.41, 49.0 };

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            // A bar is two seconds, or four beats, so the four-note bass line repeats every eight
            // seconds, once per demo.
            const auto bar = (int) std::floor (t / 2.0);
            // A new bass note starts every half second, on each beat, while the chord restarts
            // every four seconds.
            const auto sinceNote = std::fmod (t, 0.5);
            const auto bassSample = bass (sinceNote, bassNotes[bar % 4]);
            const auto chordSample = chord (std::fmod (t, 4.0));

            buffer.addSample (0, i, bassSample + chordSample * 1.1f);
            buffer.addSample (1, i, bassSample + chordSample * 0.9f);
        }
    }
}

juce::AudioBuffer<float> createDemoSignal (double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, (int) (demoSeconds * sampleRate));
    buffer.clear();
    addDrums (buffer, sampleRate);
    addBassAndChord (buffer, sampleRate);

    const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());

    // The guard leaves an all-silent buffer untouched; otherwise the gain is about 0.708 divided
    // by the peak.
    if (peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (-3.0f) / peak);

    return buffer;
}
}
