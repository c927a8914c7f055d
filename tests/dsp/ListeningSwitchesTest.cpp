/*
 * Runs the multiband engine at 48 kHz in 512-sample blocks and checks its Auto Gain and Delta
 * listening switches. Engine prepares itself on construction and can set drive and type on every
 * band. processInBlocks processes a stereo buffer in place and calls a hook before each block, so
 * a test can read the correction, flip a switch or rewrite the samples about to be processed.
 * Loudness is judged with libebur128's integrated measurement and with a plain two-channel RMS in
 * dB. Glides are judged by comparing the largest step between neighbouring samples around a switch
 * with that of the steady output.
 */
#include "dsp/MultibandEngine.h"

#include "TestSignals.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <functional>

// Auto Gain and Delta in the engine.
namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    int seconds (double s)  { return (int) std::lround (s * sampleRate); }

    /** The start of the block that holds the time. */
    int blockAt (double s)  { return seconds (s) / blockSize * blockSize; }

    struct Engine : MultibandEngine
    {
        // Preparing here gives every test a ready engine at 48 kHz with blocks of at most 512
        // samples.
        Engine()  { prepare (48000.0, blockSize); }

        void setAllBands (float drive, int type)
        {
            for (auto& band : bands)
                band.drive = drive, band.type = type;
        }
    };

    /** Processes the signal in place, block by block; beforeBlock sees where each block starts. */
    void processInBlocks (MultibandEngine& engine, juce::AudioBuffer<float>& signal, const std::function<void (int)>& beforeBlock = {})
    {
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            // The last block is shorter when the length is not a multiple of the block size.
            const auto length = std::min (blockSize, signal.getNumSamples() - start);

            // Called before processing, so a change made in the hook already applies to the block
            // starting at start.
            if (beforeBlock)
                beforeBlock (start);

            std::array<float*, 2> channels { signal.getWritePointer (0, start), signal.getWritePointer (1, start) };
            // This AudioBuffer refers to the slice of signal rather than holding a copy, so the
            // engine's output is written back into signal.
            juce::AudioBuffer<float> block (channels.data(), 2, length);
            engine.process (block);
        }
    }

    double integratedLufs (const juce::AudioBuffer<float>& signal, int from)
    {
        // Integrated mode only; the state is destroyed before returning.
        auto* state = ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_I);
        std::vector<float> interleaved;

        for (int i = from; i < signal.getNumSamples(); ++i)
            interleaved.insert (interleaved.end(), { signal.getSample (0, i), signal.getSample (1, i) });

        // The frame count is the interleaved length halved, one left and one right sample per
        // frame.
        ebur128_add_frames_float (state, interleaved.data(), interleaved.size() / 2);
        double lufs = 0.0;
        ebur128_loudness_global (state, &lufs);
        ebur128_destroy (&state);
        return lufs;
    }

    double rmsDb (const juce::AudioBuffer<float>& signal, int from, int to)
    {
        double sum = 0.0;

        for (int c = 0; c < 2; ++c)
            for (int i = from; i < to; ++i)
                sum += (double) signal.getSample (c, i) * signal.getSample (c, i);

        // The mean square is taken over both channels and every sample in [from, to), that is over
        // 2 × (to - from) values, then expressed in dB.
        return 10.0 * std::log10 (sum / (2.0 * (to - from)));
    }

    juce::AudioBuffer<float> loopedDrums (double length)  { return Testing::loop (Testing::makeDrumBar (sampleRate), seconds (length)); }

    juce::AudioBuffer<float> steadySine()
    {
        return Testing::makeSine (2, seconds (8.0), 110.0, sampleRate, 0.5f);
    }
}

// After settling the correction follows the loop, not its beats, and the output is as loud as
// the input.
TEST (AutoGain, SteadyOnALoopedBarAndAsLoudAsTheInput)
{
    Engine engine;
    // Drive 0.8 with type 3 on every band makes the output louder, so the correction must turn it
    // down.
    engine.setAllBands (0.8f, 3);
    engine.autoGain = true;
    auto signal = loopedDrums (16.0);
    const auto input = signal;
    double lowest = 100.0, highest = -100.0;

    processInBlocks (engine, signal, [&] (int start)
    {
        // Only the second half is judged, which leaves 8 s to settle.
        if (start >= seconds (8.0))
            lowest = std::min (lowest, engine.getAutoGainCorrectionDb()), highest = std::max (highest, engine.getAutoGainCorrectionDb());
    });

    EXPECT_LT (highest, -3.0) << "the drive makes it louder";
    // A spread under 1 dB means the correction does not move with the individual beats.
    EXPECT_LT (highest - lowest, 1.0);
    // The loudness from 8 s on must agree within 1 LU before and after processing.
    EXPECT_NEAR (integratedLufs (signal, seconds (8.0)), integratedLufs (input, seconds (8.0)), 1.0);
}

// Bands turned down by a fixed amount leave that much to correct, up to the limit.
TEST (AutoGain, GlidesAtMostSixDecibelsASecondAndStaysWithinTwentyFour)
{
    // -18 dB on every band is to be corrected in full, while -30 dB asks for 30 dB and must stop
    // at the 24 dB limit.
    for (const auto [bandOutputDb, expectedDb] : { std::pair { -18.0f, 18.0 }, std::pair { -30.0f, 24.0 } })
    {
        Engine engine;
        engine.autoGain = true;

        for (auto& band : engine.bands)
            band.outputDb = bandOutputDb;

        auto signal = loopedDrums (8.0);
        // previous starts at 0, so the first step is measured from no correction.
        double previous = 0.0, largestChange = 0.0;

        processInBlocks (engine, signal, [&] (int)
        {
            largestChange = std::max (largestChange, std::abs (engine.getAutoGainCorrectionDb() - previous));
            previous = engine.getAutoGainCorrectionDb();
        });

        // 6 dB a second over one block is 6 × 512 / 48000 = 0.064 dB; at that rate 24 dB takes 4
        // s, within the 8 s signal.
        EXPECT_LE (largestChange, 6.0 * blockSize / sampleRate + 1.0e-9);
        EXPECT_NEAR (engine.getAutoGainCorrectionDb(), expectedDb, 0.1) << bandOutputDb;
    }
}

// While the effect is bypassed the input may change as it likes: nothing is measured. A silent
// input leaves nothing to compare.
TEST (AutoGain, HoldsThroughBypassAndSilence)
{
    // Runs once holding through a bypass and once holding through silence.
    for (const auto bypass : { true, false })
    {
        Engine engine;
        engine.setAllBands (0.8f, 3);
        engine.autoGain = true;
        auto signal = loopedDrums (16.0);
        double before = 0.0;

        processInBlocks (engine, signal, [&] (int start)
        {
            // held covers the blocks from the one holding 6 s up to the one holding 12 s; blockAt
            // (6.0) is 288000 / 512 = 562 whole blocks, so 287744.
            const auto held = start >= blockAt (6.0) && start < blockAt (12.0);

            if (start == blockAt (6.0))
                before = engine.getAutoGainCorrectionDb();

            // bypassed is toggled, with a reset, only where held changes: on entering and on
            // leaving the held span.
            if (bypass && held != engine.bypassed)
                engine.bypassed = held, engine.reset();

            // The samples are rewritten before the engine sees them: zeroed in the silence run, or
            // raised by 4 (about 12 dB) in the bypass run.
            if (held && ! bypass)
                signal.clear (start, blockSize);
            else if (held)
                signal.applyGain (start, blockSize, 4.0f);

            // One block after the held span ends, the correction must be within 0.07 dB of its
            // value at 6 s.
            if (start == blockAt (12.0) + blockSize)
                EXPECT_NEAR (engine.getAutoGainCorrectionDb(), before, 0.07) << (bypass ? "bypass" : "silence");
        });
    }
}

// A switch glides: the largest step between neighbouring samples around it is no larger than
// the steady output's on either side (a jump between the two levels would be ten times larger).
TEST (ListeningSwitches, SwitchingGlides)
{
    struct Switch
    {
        const char* name;
        double at;
        std::function<void (MultibandEngine&)> flip;
    };

    // Auto Gain is on from the start, so the first switch turns it off after 5 s of settling; the
    // switches lie at least 0.5 s apart.
    const std::vector<Switch> switches {
        { "Auto Gain off", 5.0, [] (auto& e) { e.autoGain = false; } },
        { "Auto Gain on", 5.5, [] (auto& e) { e.autoGain = true; } },
        { "Delta on", 6.5, [] (auto& e) { e.delta = true; } },
        { "Delta off", 7.0, [] (auto& e) { e.delta = false; } },
    };

    Engine engine;
    engine.setAllBands (0.7f, 2);
    engine.autoGain = true;
    auto signal = steadySine();
    processInBlocks (engine, signal, [&] (int start)
    {
        for (const auto& s : switches)
            if (start == blockAt (s.at))
                s.flip (engine);
    });

    for (const auto& s : switches)
    {
        const auto at = blockAt (s.at);
        // The steady reference is the larger of two largest steps, one over the 50 ms before the
        // switch and one from 20 to 70 ms after it, so the glide itself is left out.
        const auto steady = std::max (Testing::largestStep (signal, 0, at - seconds (0.05), at),
                                      Testing::largestStep (signal, 0, at + seconds (0.02), at + seconds (0.07)));
        // From the last sample before the switch to 20 ms after it, no step may exceed the steady
        // one by more than 10%.
        EXPECT_LE (Testing::largestStep (signal, 0, at - 1, at + seconds (0.02)), 1.1f * steady) << s.name;
        // Without this check, a switch that did nothing would also pass the glide check.
        EXPECT_GT (std::abs (rmsDb (signal, at - seconds (0.05), at) - rmsDb (signal, at + seconds (0.02), at + seconds (0.07))), 1.5)
            << s.name << ": the switch changes the level";
    }
}

// Delta plays mix x (wet - dry) of the sounding bands: the driven output less the undriven one.
TEST (Delta, IsTheDrivenOutputLessTheUndrivenOneOfTheSoundingBands)
{
    struct Case
    {
        const char* name;
        std::function<void (std::array<BandParameters, 4>&)> select;
    };

    const std::vector<Case> cases {
        { "every band", [] (auto&) {} },
        { "band 1 soloed", [] (auto& b) { b[1].solo = true; } },
        { "bands 0 and 2 muted", [] (auto& b) { b[0].mute = b[2].mute = true; } },
        { "band 3 soloed and muted", [] (auto& b) { b[3].solo = b[3].mute = true; } },
    };

    for (const auto& c : cases)
    {
        // The three engines share all settings except that undriven has no drive and no feedback
        // on band 2, and only delta has Delta on.
        Engine delta, driven, undriven;

        for (auto* engine : { &delta, &driven, &undriven })
        {
            engine->setAllBands (engine == &undriven ? 0.0f : 0.6f, 1);
            engine->bands[2].feedback = engine == &undriven ? 0.0f : 0.4f;
            // The same solo and mute choices go to all three engines, so the same bands sound in
            // each.
            c.select (engine->bands);
            engine->mix = 0.7f;
            engine->outputGainDb = -3.0f;
        }

        delta.delta = true;
        auto heard = loopedDrums (1.0), normal = heard, plain = heard;
        processInBlocks (delta, heard);
        processInBlocks (driven, normal);
        processInBlocks (undriven, plain);

        // After the first 10 ms (480 samples), every sample must match to within 2e-6.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = seconds (0.01); i < heard.getNumSamples(); ++i)
                ASSERT_NEAR (heard.getSample (ch, i), normal.getSample (ch, i) - plain.getSample (ch, i), 2.0e-6f) << c.name << " sample " << i;
    }
}

TEST (Delta, DefaultSettingIsEightyDecibelsBelowTheInputAndMixZeroIsSilent)
{
    Engine defaults, dryOnly;
    dryOnly.setAllBands (0.9f, 3);
    dryOnly.mix = 0.0f;
    // Setting the smoother's current value as well makes the mix zero from the first sample
    // instead of gliding toward zero.
    dryOnly.mixSmoother.setCurrentAndTargetValue (0.0f);

    for (auto* engine : { &defaults, &dryOnly })
        engine->delta = true;

    auto input = loopedDrums (4.0);
    // A 440 Hz sine is added to the left channel only.
    input.addFrom (0, 0, Testing::makeSine (1, input.getNumSamples(), 440.0, sampleRate, 0.2f), 0, 0, input.getNumSamples());
    auto fromDefaults = input, fromDryOnly = input;
    processInBlocks (defaults, fromDefaults);
    processInBlocks (dryOnly, fromDryOnly);

    // Switched on before the first block, it plays only the difference from the first sample on.
    EXPECT_LT (rmsDb (fromDefaults, 0, input.getNumSamples()), rmsDb (input, 0, input.getNumSamples()) - 80.0);
    // With the mix at zero, the Delta output must be exactly silent.
    EXPECT_EQ (fromDryOnly.getMagnitude (0, input.getNumSamples()), 0.0f);
}

TEST (Delta, BypassWins)
{
    Engine engine;
    engine.setAllBands (0.9f, 3);
    engine.delta = true;
    engine.bypassed = true;
    auto signal = loopedDrums (0.5);
    const auto input = signal;
    processInBlocks (engine, signal);

    // Bypass wins over Delta: the output must be the input bit for bit.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (signal.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * (size_t) input.getNumSamples()), 0);
}
}
