/*
 * Exercises MultibandEngine with oversampling factors 1, 2, 4 and 8, where factor 1 is the
 * reference "off" case. The tests check that the reported latency matches the lag measured by
 * cross-correlation, that the magnitude response matches factor 1 at every mix, that aliasing
 * stays under each saturation curve's goal, that low harmonics keep their levels, and that
 * switching the factor mid-stream does not click. `run` pushes a mono vector through both channels
 * in blocks and returns the left channel. The spectral helpers (`powerSpectrum`, `binOf`,
 * `peakAround`, `dbc`, `strongestAlias`, `magnitudeDb`) turn that output into numbers. Each
 * measurement builds a fresh Engine, so no state carries over between rates or factors.
 */
#include "dsp/MultibandEngine.h"
#include "dsp/SaturationCurves.h"

#include "TestSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>

namespace Tarnwhelm
{
namespace
{
    constexpr int blockSize = 512;
    // 2^16 = 65536 points, which gives bins about 0.67 Hz wide at 44.1 kHz.
    constexpr int fftOrder = 16;
    constexpr int fftSize = 1 << fftOrder;
    // Index 0 is the reference without oversampling, and index 2 (4x) is the factor the aliasing
    // goals are set for.
    constexpr std::array<int, 4> factors { 1, 2, 4, 8 };

    // Sets the factor before calling prepare with the shared block size, so every measurement
    // starts from a freshly prepared engine.
    struct Engine : MultibandEngine
    {
        Engine (double sampleRate, int factor)
        {
            setOversampling (factor);
            prepare (sampleRate, blockSize);
        }
    };

    /** Feeds the left channel of input (also as the right) through the engine in blocks. */
    std::vector<float> run (MultibandEngine& engine, const std::vector<float>& input)
    {
        std::vector<float> output (input.size());
        juce::AudioBuffer<float> block (2, blockSize);

        for (size_t start = 0; start < input.size(); start += blockSize)
        {
            // The last block may be short: 22050 + 65536 = 87586 samples is 171 full blocks
            // (87552) plus a final block of 34.
            const auto count = (int) std::min<size_t> (blockSize, input.size() - start);
            // Resizes without keeping contents and with avoidReallocating set, so a shorter final
            // block reuses the same storage; both channels are overwritten just below.
            block.setSize (2, count, false, false, true);

            for (int c = 0; c < 2; ++c)
                std::copy (input.begin() + (long) start, input.begin() + (long) start + count, block.getWritePointer (c));

            engine.process (block);
            // Only channel 0 is kept. Both channels carried the same input, so the right channel
            // is redundant for these measurements.
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + count, output.begin() + (long) start);
        }

        return output;
    }

    std::vector<float> sine (double frequency, double sampleRate, float amplitude, int numSamples)
    {
        std::vector<float> samples ((size_t) numSamples);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate);

        return samples;
    }

    /** Power spectrum of fftSize samples from start on, under a 4-term Blackman-Harris window. */
    std::vector<double> powerSpectrum (const std::vector<float>& samples, size_t start)
    {
        std::vector<std::complex<float>> in (fftSize), out (fftSize);

        for (int i = 0; i < fftSize; ++i)
        {
            // Dividing by fftSize - 1 makes the window symmetric, spanning exactly 0 to 2π over
            // the frame.
            const auto phase = juce::MathConstants<double>::twoPi * i / (fftSize - 1);
            const auto window = 0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2 * phase) - 0.01168 * std::cos (3 * phase);
            in[(size_t) i] = (float) (window * samples[start + (size_t) i]);
        }

        // Forward complex FFT. Only the first half of the bins, up to Nyquist, is kept, because
        // the input is real.
        juce::dsp::FFT (fftOrder).perform (in.data(), out.data(), false);
        std::vector<double> power (fftSize / 2);

        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] = std::norm (out[bin]);

        return power;
    }

    // Rounds to the nearest bin; for example, 3500 Hz at 44.1 kHz gives 3500 × 65536 / 44100 ≈
    // 5201.3, which becomes bin 5201.
    int binOf (double frequency, double sampleRate)  { return (int) std::lround (frequency * fftSize / sampleRate); }

    double peakAround (const std::vector<double>& power, int bin)
    {
        // Takes the largest power over the 9 bins from bin − 4 to bin + 4, clamped to the
        // spectrum, so a tone whose energy spreads across neighbouring bins under the window is
        // still caught.
        return *std::max_element (power.begin() + std::max (bin - 4, 0), power.begin() + std::min (bin + 5, (int) power.size()));
    }

    // The 1e-30 floor keeps the logarithm finite when the power ratio is zero, which then reads as
    // about −300 dBc.
    double dbc (double power, double fundamentalPower)  { return 10.0 * std::log10 (power / fundamentalPower + 1.0e-30); }

    /** The strongest line below 20 kHz that is not within 4 bins of a harmonic, in dBc. */
    double strongestAlias (const std::vector<double>& power, double tone, double sampleRate)
    {
        const auto toneBin = binOf (tone, sampleRate);
        const auto fundamental = peakAround (power, toneBin);
        // Starts at zero, so if no bin qualifies the result is the −300 dBc floor rather than an
        // error.
        double strongest = 0.0;

        // Starting at bin 8 skips DC and the window leakage around it; stopping before
        // binOf(20000) (29722 at 44.1 kHz) ignores anything above the audible band.
        for (int bin = 8; bin < binOf (20000.0, sampleRate); ++bin)
        {
            // Example with toneBin 5201: bin 10400 gives 10400 / 5201 ≈ 2.0, so the nearest
            // harmonic is 10402, only 2 bins away, and the bin is skipped. Bin 7800 rounds to
            // harmonic 1 (5201), 2599 bins away, so it counts as an alias.
            const auto nearestHarmonic = std::lround ((double) bin / toneBin) * toneBin;

            if (std::abs (bin - nearestHarmonic) > 4)
                strongest = std::max (strongest, power[(size_t) bin]);
        }

        return dbc (strongest, fundamental);
    }

    /** The engine's impulse response at drive 0 on every band, neutral tone. */
    std::vector<float> impulseResponse (double sampleRate, int factor, float mix)
    {
        Engine engine (sampleRate, factor);
        engine.mix = mix;
        // One frame of fftSize samples, so magnitudeDb can transform it directly at the same FFT
        // order.
        std::vector<float> impulse (fftSize);
        impulse[0] = 0.5f;
        return run (engine, impulse);
    }

    std::vector<double> magnitudeDb (const std::vector<float>& response)
    {
        const auto n = response.size();
        // Assumes the response has exactly fftSize samples, because the FFT order is fixed at
        // fftOrder.
        std::vector<std::complex<float>> in (n), out (n);
        std::copy (response.begin(), response.end(), in.begin());
        juce::dsp::FFT (fftOrder).perform (in.data(), out.data(), false);
        std::vector<double> db (n / 2);

        for (size_t bin = 0; bin < db.size(); ++bin)
            db[bin] = 20.0 * std::log10 (std::abs (out[bin]) + 1.0e-20);

        return db;
    }
}

// For each factor, finds the lag (0 to 199) at which the oversampled impulse response best matches
// the response without oversampling. That lag must equal what the engine reports, and the report
// must equal Oversampler::latencyFor.
TEST (MultibandEngineOversampling, ReportsTheLagItMeasuresAgainstOff)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        const auto off = impulseResponse (sampleRate, 1, 1.0f);

        for (const auto factor : { 2, 4, 8 })
        {
            // This engine is built only to query the reported latency; the measured response comes
            // from a separate engine inside impulseResponse.
            Engine engine (sampleRate, factor);
            const auto response = impulseResponse (sampleRate, factor, 1.0f);
            int bestLag = 0;
            // Starting below any likely correlation lets the first lag tried set the initial best.
            double bestCorrelation = -1.0;

            for (int lag = 0; lag < 200; ++lag)
            {
                double correlation = 0.0;

                // Sums over the overlap only, pairing each sample of the reference response with
                // the oversampled sample lag positions later.
                for (size_t i = 0; i + (size_t) lag < response.size(); ++i)
                    correlation += (double) off[i] * response[i + (size_t) lag];

                if (correlation > bestCorrelation)
                    std::tie (bestCorrelation, bestLag) = std::make_tuple (correlation, lag);
            }

            EXPECT_EQ (bestLag, engine.getLatencyInSamples()) << factor << "x at " << sampleRate;
            EXPECT_EQ (engine.getLatencyInSamples(), Oversampler::latencyFor (factor));
        }
    }
}

// No comb filter between the dry path and the oversampled wet path at any mix.
TEST (MultibandEngineOversampling, ResponseAtEveryMixMatchesOffFrom20HzTo18kHz)
{
    // Compares magnitudes only, so a pure delay in the oversampled path does not count. A comb
    // between a delayed wet path and an undelayed dry path would show up as ripple at mix 0.5.
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        for (const auto mix : { 0.0f, 0.5f, 1.0f })
        {
            const auto off = magnitudeDb (impulseResponse (sampleRate, 1, mix));

            for (const auto factor : { 2, 4, 8 })
            {
                const auto oversampled = magnitudeDb (impulseResponse (sampleRate, factor, mix));
                double worst = 0.0;

                // At 48 kHz the compared range runs from bin 27 (20 Hz) to bin 24576 (18 kHz).
                for (int bin = binOf (20.0, sampleRate); bin <= binOf (18000.0, sampleRate); ++bin)
                    worst = std::max (worst, std::abs (oversampled[(size_t) bin] - off[(size_t) bin]));

                EXPECT_LT (worst, 0.1) << factor << "x, mix " << mix << " at " << sampleRate;
            }
        }
    }
}

// A 3.5 kHz tone at -6 dBFS through the HIGH MID band at drive 0.8, 44.1 kHz: the strongest
// line that is no harmonic, relative to the tone.
TEST (MultibandEngineOversampling, AliasingStaysBelowEachCurvesGoal)
{
    // Every curve of the table is measured; those without a goal here (Tube, Digital) only for the
    // record.
    const auto goalAt4x = [] (int curve) -> std::optional<double>
    {
        // Curves not named here get an empty optional: they are measured and printed but not
        // checked.
        switch ((SaturationType) curve)
        {
            case SaturationType::tape:        return -85.0;
            case SaturationType::overdrive:   return -65.0;
            case SaturationType::fuzz:        return -65.0;
            case SaturationType::wavefolder:  return -48.0;
            default:                          return {};
        }
    };
    constexpr double sampleRate = 44100.0, tone = 3500.0;
    // Amplitude 0.5 is −6 dBFS. The first 22050 samples (half a second) are there to be skipped
    // before the analysed frame.
    const auto input = sine (tone, sampleRate, 0.5f, 22050 + fftSize);

    for (int curve = 0; curve < SaturationCurveTable::size; ++curve)
    {
        const auto goal = goalAt4x (curve);
        std::array<double, factors.size()> alias {};

        for (size_t f = 0; f < factors.size(); ++f)
        {
            Engine engine (sampleRate, factors[f]);
            // Only band 2 is driven, at 0.8, with the curve under test; its remaining fields are
            // zero or false.
            engine.bands[2] = { 0.8f, curve, 0.0f, 0.0f, false, false };
            // The analysis frame starts at sample 22050, after the lead-in.
            alias[f] = strongestAlias (powerSpectrum (run (engine, input), 22050), tone, sampleRate);
        }

        const auto* name = SaturationCurveTable::names[(size_t) curve];
        std::printf ("%s: Off %.1f, 2x %.1f, 4x %.1f, 8x %.1f dBc\n", name, alias[0], alias[1], alias[2], alias[3]);

        if (! goal.has_value())
            continue;

        EXPECT_LE (alias[2], *goal) << name << " at 4x";
        // At 8x the limit is the looser of the goal and the 4x result plus 1 dB. For example, with
        // a goal of −85, a 4x result of −90 lets 8x reach −85, and a 4x result of −84 lets 8x
        // reach −83.
        EXPECT_LE (alias[3], std::max (*goal, alias[2] + 1.0)) << name << " at 8x";
        // Oversampling at 4x must cut the strongest alias by more than 20 dB compared with no
        // oversampling.
        EXPECT_LT (alias[2], alias[0] - 20.0) << name;
    }
}

// 100 Hz at -12 dBFS, drive 0.5, no feedback: the low harmonics keep their levels.
TEST (MultibandEngineOversampling, HarmonicsTwoToSevenMatchOff)
{
    constexpr double sampleRate = 44100.0, tone = 100.0;
    // Amplitude 0.25 is −12 dBFS, fed through band 0 with drive 0.5.
    const auto input = sine (tone, sampleRate, 0.25f, 22050 + fftSize);

    for (const auto curve : { SaturationType::tape, SaturationType::tube, SaturationType::overdrive,
                              SaturationType::fuzz, SaturationType::wavefolder })
    {
        std::array<std::vector<double>, factors.size()> spectra;

        for (size_t f = 0; f < factors.size(); ++f)
        {
            Engine engine (sampleRate, factors[f]);
            engine.bands[0] = { 0.5f, (int) curve, 0.0f, 0.0f, false, false };
            spectra[f] = powerSpectrum (run (engine, input), 22050);
        }

        const auto levelOf = [&] (size_t f, int harmonic)
        {
            // Measures the harmonic's peak relative to the fundamental's peak in the same
            // spectrum; for example, harmonic 7 of 100 Hz is 700 Hz, at bin 1040 at 44.1 kHz.
            return dbc (peakAround (spectra[f], binOf (harmonic * tone, sampleRate)), peakAround (spectra[f], binOf (tone, sampleRate)));
        };

        for (size_t f = 1; f < factors.size(); ++f)
            for (int harmonic = 2; harmonic <= 7; ++harmonic)
                if (levelOf (0, harmonic) > -60.0 && levelOf (f, harmonic) > -60.0)
                    EXPECT_NEAR (levelOf (f, harmonic), levelOf (0, harmonic), 0.5)
                        << "curve " << (int) curve << ", " << factors[f] << "x, harmonic " << harmonic;
    }
}

// A switch fades out, changes rate and fades back in: no step in the output is larger than
// the steady output's own.
TEST (MultibandEngineOversampling, SwitchingWhileRunningFadesWithoutAClick)
{
    constexpr double sampleRate = 48000.0;
    Engine engine (sampleRate, 1);
    // Band 1 runs the tape curve at drive 0.6 with a nonzero fourth field, so a state-holding path
    // is active while the factor changes.
    engine.bands[1] = { 0.6f, (int) SaturationType::tape, 0.0f, 0.3f, false, false };
    constexpr int numBlocks = 60;
    const auto input = sine (500.0, sampleRate, 0.5f, numBlocks * blockSize);
    float previous = 0.0f;
    double settling = 0.0, largestSteadyStep = 0.0, largestStep = 0.0;

    for (int block = 0; block < numBlocks; ++block)
    {
        // The factor changes every 10 blocks: blocks 0–9 at 1, then 2, 4, 8, 1, and blocks 50–59
        // at 2. That is why the last check expects 2.
        engine.setOversampling (factors[(size_t) (block / 10) % factors.size()]);
        const auto from = input.begin() + block * blockSize;

        // Each call passes exactly one 512-sample block, so `run` makes a single process call;
        // `previous` carries over so steps across block edges are measured too.
        for (const auto sample : run (engine, std::vector<float> (from, from + blockSize)))
        {
            // The first blocks let the filters settle; the next ones run steady before any switch.
            auto& largest = block < 5 ? settling : (block < 10 ? largestSteadyStep : largestStep);
            // Blocks 0–4 fill `settling`, which is never checked; blocks 5–9 set the steady
            // reference, and every later block feeds `largestStep`.
            largest = std::max (largest, (double) std::abs (sample - previous));
            previous = sample;
        }
    }

    EXPECT_EQ (engine.getOversampling(), 2);
    // Any switch may raise the largest sample-to-sample step by at most 20% over the steady
    // maximum.
    EXPECT_LT (largestStep, 1.2 * largestSteadyStep);
}
}
