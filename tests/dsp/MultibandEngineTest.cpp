/*
 * Checks MultibandEngine at 48 kHz with 512-sample blocks. Covered: mix zero ignoring band and
 * tone settings, tilt direction, the gain smoother's time constant, bypass and empty buffers, solo
 * and mute with their meters, the activity meter formula, oversized blocks, and recovery from
 * non-finite input. Sample-by-sample agreement with Testing::ReferenceEngine is checked both
 * across silent blocks and in a parameterised suite. That suite varies block lengths and moves
 * parameters between blocks, so both the engine's ramps and its block handling are compared. The
 * helpers `run`, `gainDb` and `driveEverything` build signals and settings, and each test starts
 * from a freshly prepared Engine.
 */
#include "dsp/MultibandEngine.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SaturationCurves.h"

#include "ReferenceEngine.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    struct Engine : MultibandEngine
    {
        Engine()  { prepare (48000.0, blockSize); }
    };

    /** Runs a sine through the engine in blocks; returns the whole output. */
    juce::AudioBuffer<float> run (MultibandEngine& engine, double frequency, int numBlocks, int numChannels = 2)
    {
        juce::AudioBuffer<float> output (numChannels, numBlocks * blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            // Passing the running sample offset keeps the sine's phase continuous across blocks,
            // so block edges add no discontinuity.
            auto block = Testing::makeSine (numChannels, blockSize, frequency, sampleRate, 0.5f, (juce::int64) b * blockSize);
            engine.process (block);

            for (int c = 0; c < numChannels; ++c)
                output.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        return output;
    }

    // Runs the same 40-block sine through the given engine and a fresh default engine, then
    // converts their RMS ratio to dB; for example, a ratio of 0.5 gives −6.02 dB.
    double gainDb (MultibandEngine& engine, double frequency)
    {
        Engine neutral;
        const auto shaped = run (engine, frequency, 40);
        const auto plain = run (neutral, frequency, 40);
        return 20.0 * std::log10 (Testing::rmsOf (shaped, 0, 10240) / Testing::rmsOf (plain, 0, 10240));
    }

    void driveEverything (MultibandEngine& engine)
    {
        for (int k = 0; k < 4; ++k)
            engine.bands[(size_t) k] = { 0.3f + 0.2f * (float) k, k + 1, -3.0f * (float) k, 0.5f, false, false };
    }
}

TEST (MultibandEngine, MixZeroMakesBandAndToneSettingsIrrelevant)
{
    Engine shaped, plain;

    for (auto* engine : { &shaped, &plain })
    {
        engine->mix = 0.0f;
        // The smoother's target is set together with the field, as in the other tests that change
        // mix, so both engines run at mix 0 from the first block.
        engine->mixSmoother.setTargetValue (0.0f);
    }

    driveEverything (shaped);
    shaped.setToneValues (0.8f, 0.1f, 0.9f);

    const auto a = run (shaped, 300.0, 8);
    const auto b = run (plain, 300.0, 8);

    // With mix 0 the shaped engine must equal the plain one within 1e-6 on every sample of channel
    // 1.
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_NEAR (a.getSample (1, i), b.getSample (1, i), 1.0e-6f) << "sample " << i;
}

TEST (MultibandEngine, TiltTurnsLowsAndHighsInOppositeDirections)
{
    for (auto tilt : { 1.0f, -1.0f })
    {
        Engine low, high;
        low.setToneValues (tilt, 0.5f, 0.5f);
        high.setToneValues (tilt, 0.5f, 0.5f);
        // A tilt of +1 must lower 50 Hz by about 6 dB and raise 10 kHz by about 6 dB; −1 must do
        // the reverse, within 0.8 dB.
        EXPECT_NEAR (gainDb (low, 50.0), -6.0 * tilt, 0.8) << "tilt " << tilt;
        EXPECT_NEAR (gainDb (high, 10000.0), 6.0 * tilt, 0.8) << "tilt " << tilt;
    }
}

TEST (MultibandEngine, GainGlidesWithAFiveMillisecondTimeConstant)
{
    OnePoleSmoother smoother;
    smoother.setSampleRate (sampleRate);
    // 24 dB is a linear gain of about 15.85, and the ramp starts from 1.
    const auto target = std::pow (10.0f, 24.0f / 20.0f);
    std::vector<float> ramp (240);
    smoother.fillRamp (target, ramp.data(), 240);

    // 240 samples at 48 kHz is 5 ms, one time constant, so the ramp should have covered 1 − e^−1 ≈
    // 63.2% of the distance; ramp[239] ≈ 1 + 0.632 × 14.85 ≈ 10.39.
    EXPECT_NEAR ((ramp[239] - 1.0f) / (target - 1.0f), 1.0f - std::exp (-1.0f), 1.0e-4f);
}

TEST (MultibandEngine, BypassAndEmptyBlocksLeaveTheBufferUntouched)
{
    Engine engine;
    driveEverything (engine);
    engine.bypassed = true;
    auto block = Testing::makeSine (2, blockSize, 440.0, sampleRate);
    const auto original = block;
    engine.process (block);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (block.getSample (c, i), original.getSample (c, i));

    engine.bypassed = false;
    juce::AudioBuffer<float> empty (2, 0), noChannels (0, 64);
    engine.process (empty);
    engine.process (noChannels);
    // A buffer with no samples and one with no channels must both be accepted, and neither may
    // move the band meters off zero.
    EXPECT_EQ (engine.bandPeak, (std::array<float, 4> {}));
}

TEST (MultibandEngine, SoloAndMuteSilenceBandsAndZeroTheirMeters)
{
    Engine engine;
    engine.bands[1].solo = true;
    run (engine, 450.0, 4);

    for (size_t k = 0; k < 4; ++k)
    {
        // Soloing band 1 leaves only that band's peak and activity meters above zero.
        EXPECT_EQ (engine.bandPeak[k] > 0.0f, k == 1) << "band " << k;
        EXPECT_EQ (engine.bandActivity[k] > 0.0f, k == 1) << "band " << k;
    }

    engine.bands[1].mute = true;
    const auto silent = run (engine, 450.0, 2);
    // With band 1 both soloed and muted, the output is exactly silent and all meters read zero.
    EXPECT_EQ (silent.getMagnitude (0, silent.getNumSamples()), 0.0f);
    EXPECT_EQ (engine.bandPeak, (std::array<float, 4> {}));
    EXPECT_EQ (engine.bandActivity, (std::array<float, 4> {}));
}

TEST (MultibandEngine, ActivityIsTheRootOfSixTimesTheBandRms)
{
    Engine engine;
    auto block = Testing::makeSine (2, 4800, 100.0, sampleRate, 0.05f);
    engine.process (block);
    // The second 100 ms block continues the sine from sample 4800, so the meter sees steady signal
    // rather than a start-up transient.
    engine.process (block = Testing::makeSine (2, 4800, 100.0, sampleRate, 0.05f, 4800));
    // 100 Hz passes the 200 Hz fourth-order low-pass at 1 / (1 + (1/2)^4).
    const auto bandRms = 0.05f / std::sqrt (2.0f) / (1.0f + 1.0f / 16.0f);
    // Expected band RMS is 0.05 / √2 / 1.0625 ≈ 0.03328, so the activity is √(6 × 0.03328) ≈
    // 0.447, within 0.002.
    EXPECT_NEAR (engine.bandActivity[0], std::sqrt (6.0f * bandRms), 0.002f);
}

TEST (MultibandEngine, BlocksLargerThanPreparedAreProcessedInFull)
{
    Engine engine;
    // 3000 samples against the 512 the engine was prepared for.
    auto block = Testing::makeSine (2, 3000, 440.0, sampleRate);
    engine.process (block);
    EXPECT_GT (Testing::rmsOf (block, 1, 2000), 0.3);
}

// A non-finite sample from upstream must not leave the effect silent or not-a-number for good.
TEST (MultibandEngine, RecoversFromNonFiniteInput)
{
    // 3e38 is finite, but 24 dB of input gain (about ×15.85) pushes it past the float maximum of
    // about 3.4e38.
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f })
    {
        Engine engine, clean;
        driveEverything (engine);
        driveEverything (clean);
        // `engine` and `clean` get the same settings, so `clean` gives the expected output with
        // the bad sample left out.
        engine.inputGainDb = clean.inputGainDb = 24.0f;
        engine.setToneValues (0.5f, 0.5f, 0.5f);
        clean.setToneValues (0.5f, 0.5f, 0.5f);

        auto block = Testing::makeSine (2, blockSize, 220.0, sampleRate, 0.1f);
        block.setSample (0, 100, bad);
        block.setSample (1, 100, bad);
        engine.process (block);

        for (int c = 0; c < 2; ++c)
            EXPECT_LE (block.getMagnitude (c, 0, blockSize), 4.0f * 4.0f + 16.0f) << bad;

        const auto output = run (engine, 220.0, 20);
        const auto reference = run (clean, 220.0, 20);
        const auto tail = 10 * blockSize;

        // Every sample of the 20 blocks after the bad block must be finite.
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (0, i))) << bad << " sample " << i;

        // Once the engine has recovered, its RMS must match the clean engine's within 5%.
        EXPECT_NEAR (Testing::rmsOf (output, 0, tail), Testing::rmsOf (reference, 0, tail), 0.05 * Testing::rmsOf (reference, 0, tail)) << bad;
    }
}

// Blocks of silence before and after music: the engine may skip a silent block only while every
// memory is zero, and its output must still be what the formulas give.
TEST (MultibandEngine, SilentBlocksMatchTheReference)
{
    Engine engine;
    Testing::ReferenceEngine reference;
    reference.prepare (sampleRate);
    driveEverything (engine);
    // Band 2 is switched to the digital curve on top of driveEverything's settings, and the
    // reference gets a copy of the same bands.
    engine.bands[2].type = (int) SaturationType::digital;
    engine.mix = reference.mix = 0.7f;
    engine.mixSmoother.setTargetValue (engine.mix);
    reference.bands = engine.bands;

    for (int b = 0; b < 12; ++b)
    {
        // Blocks 0–2 and 6–11 are silent and blocks 3–5 carry a 330 Hz sine, covering both the way
        // into music and the way back to silence.
        const auto silent = b < 3 || b >= 6;
        auto block = silent ? juce::AudioBuffer<float> (2, blockSize) : Testing::makeSine (2, blockSize, 330.0, sampleRate, 0.6f, b * blockSize);

        if (silent)
            block.clear();

        // The input gain moves only in block 1, so a parameter change during silence must not make
        // output differ from the reference.
        engine.inputGainDb = reference.inputGainDb = b == 1 ? 3.0f : 0.0f;
        auto expected = block;
        engine.process (block);
        reference.process (expected);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (block.getSample (c, i), expected.getSample (c, i), 1.0e-5f) << "block " << b << " channel " << c << " sample " << i;

        if (b < 3)
            EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);
    }
}

namespace
{
    // One parameterised comparison against the reference. `setBands` edits the band array each
    // block, `tone` holds the three values passed to both tone setters, `mix` is the base mix, and
    // `moveCrossovers` slides the three crossovers a step each block.
    struct ReferenceCase
    {
        std::string name;
        std::function<void (std::array<BandParameters, 4>&)> setBands;
        std::array<float, 3> tone;
        float mix;
        bool moveCrossovers;
    };

    class MatchesReference : public testing::TestWithParam<ReferenceCase> {};
}

TEST_P (MatchesReference, WithinOneHundredThousandth)
{
    const auto& setting = GetParam();
    Engine engine;
    Testing::ReferenceEngine reference;
    reference.prepare (sampleRate);

    // Block lengths cycle through 512, 100, 1, 700 and 333, which includes a single-sample block
    // and one longer than the prepared 512.
    const int lengths[] = { 512, 100, 1, 700, 333 };
    juce::int64 position = 0;

    for (int b = 0; b < 30; ++b)
    {
        const auto n = lengths[b % 5];

        // Values move between blocks so that the ramps are exercised too.
        auto bands = engine.bands;
        setting.setBands (bands);

        if (b % 7 == 3)
            for (auto& band : bands)
                band.drive *= 0.5f, band.outputDb -= 3.0f, band.feedback *= 0.5f;

        engine.bands = reference.bands = bands;
        // Input gain steps from 6 dB to −3 dB at block 10. Output gain is 0 dB on blocks 0, 11 and
        // 22 and −2 dB elsewhere. The mix flips to 1 − mix on blocks 4, 13 and 22.
        engine.inputGainDb = reference.inputGainDb = b < 10 ? 6.0f : -3.0f;
        engine.outputGainDb = reference.outputGainDb = b % 11 == 0 ? 0.0f : -2.0f;
        engine.mix = reference.mix = b % 9 == 4 ? 1.0f - setting.mix : setting.mix;
        engine.mixSmoother.setTargetValue (engine.mix);
        engine.setToneValues (setting.tone[0], setting.tone[1], setting.tone[2]);
        reference.setTone (setting.tone[0], setting.tone[1], setting.tone[2]);

        if (setting.moveCrossovers)
        {
            // The crossovers start at 150, 1000 and 6000 Hz at block 0 and reach 350, 1900 and
            // 5000 Hz at block 10.
            engine.crossoverFrequency = { 150.0f + 20.0f * (float) b, 1000.0f + 90.0f * (float) b, 6000.0f - 100.0f * (float) b };
            engine.updateCrossover();
            reference.setCrossovers (engine.crossoverFrequency);
        }

        auto block = Testing::makeSine (2, n, 180.0, sampleRate, 0.7f, position);
        // Channel 1 gets an extra 2.9 kHz tone, so the two channels differ and a channel mix-up
        // would show.
        block.addFrom (1, 0, Testing::makeSine (1, n, 2900.0, sampleRate, 0.3f, position), 0, 0, n);
        auto expected = block;
        engine.process (block);
        reference.process (expected);
        position += n;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (block.getSample (c, i), expected.getSample (c, i), 1.0e-5f) << "block " << b << " channel " << c << " sample " << i;
    }
}

namespace
{
    // Every curve of the table, four bands at a time: EveryCurve takes curves 0 to 3, EveryCurveFrom4
    // the next four (wrapping round to the first), and so on.
    std::vector<ReferenceCase> everyCurve()
    {
        std::vector<ReferenceCase> cases;

        // One case per group of four curve indices; the modulo wraps the last group round, so
        // every curve is covered even when the table size is not a multiple of 4.
        for (int first = 0; first < SaturationCurveTable::size; first += 4)
            cases.push_back ({ first == 0 ? "EveryCurve" : "EveryCurveFrom" + std::to_string (first), [first] (auto& b) {
                for (int k = 0; k < 4; ++k)
                    b[(size_t) k] = { 0.2f + 0.25f * (float) k, (first + k) % SaturationCurveTable::size, 2.0f - (float) k, 0.3f * (float) k, false, false };
            }, { 0.4f, 0.7f, 0.2f }, 0.6f, true });

        return cases;
    }
}

// Each case's name becomes the test name, such as EveryCurve or EveryCurveFrom4.
INSTANTIATE_TEST_SUITE_P (MultibandEngineEveryCurve, MatchesReference, testing::ValuesIn (everyCurve()),
                          [] (const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P (MultibandEngine, MatchesReference, testing::Values (
    ReferenceCase { "Defaults", [] (auto&) {}, { 0.0f, 0.5f, 0.5f }, 1.0f, false },
    ReferenceCase { "DigitalWithFeedback", [] (auto& b) {
        for (auto& band : b) band = { 0.6f, (int) SaturationType::digital, 0.0f, 1.0f, false, false };
    }, { 0.0f, 0.5f, 0.5f }, 1.0f, true },
    ReferenceCase { "FeedbackOnEveryBandDigitalOnOne", [] (auto& b) {
        const int types[] { (int) SaturationType::tape, (int) SaturationType::digital, (int) SaturationType::tube, (int) SaturationType::wavefolder };
        for (int k = 0; k < 4; ++k) b[(size_t) k] = { 0.35f + 0.15f * (float) k, types[k], -1.0f, 0.9f, false, false };
    }, { 0.3f, 0.6f, 0.7f }, 0.5f, false },
    ReferenceCase { "WavefolderTubeLowDrive", [] (auto& b) {
        // Drives of 0, 0.004, 0.008 and 0.012 test the near-zero end, alternating curve indices 5
        // and 1.
        for (int k = 0; k < 4; ++k) b[(size_t) k] = { 0.004f * (float) k, k % 2 == 0 ? 5 : 1, 1.0f, 0.8f, false, false };
    }, { -0.6f, 0.5f, 0.9f }, 0.3f, false }),
    [] (const auto& info) { return info.param.name; });
}
