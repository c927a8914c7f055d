/*
 * Checks LoudnessMeter against libebur128's loudness over the last three seconds and against
 * expected LUFS values for steady 1 kHz tones at 44.1, 48 and 96 kHz. makeSignal renders a case's
 * segments interleaved for the reference, and the test splits them into channels for the meter.
 * Both meters are fed in uneven blocks and compared at every 100 ms sub-block boundary. Further
 * tests fix the K-weighting coefficients at 48 kHz, readiness after 400 ms and forgetting on
 * reset, the reading of digital silence, the newest sub-block's reading, and identical results
 * across instruction sets and when two meters are processed together.
 */
#include "dsp/LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace Tarnwhelm
{
namespace
{
    // A level of minus infinity dBFS gives a peak of 10^(-inf / 20) = 0, so that channel is
    // silent.
    constexpr double silent = -std::numeric_limits<double>::infinity();
    constexpr double twoPi = 6.283185307179586;

    // A 1 kHz sine per channel at a peak level in dBFS, for a number of seconds.
    struct Segment
    {
        double seconds;
        double leftDbfs;
        double rightDbfs;
    };

    // A point where the three seconds before it lie in one segment, and the loudness read there.
    struct Reading
    {
        double seconds;
        double lufs;
    };

    struct LoudnessCase
    {
        const char* name;
        double sampleRate;
        int numChannels;
        std::vector<Segment> segments;
        std::vector<Reading> readings;
    };

    void PrintTo (const LoudnessCase& c, std::ostream* os)  { *os << c.name << " at " << c.sampleRate << " Hz"; }

    // Interleaved, as the reference takes it.
    std::vector<float> makeSignal (const LoudnessCase& c)
    {
        std::vector<float> samples;
        // index runs on across segments, so the sine's phase continues through each change of
        // level instead of restarting.
        std::int64_t index = 0;

        for (const auto& segment : c.segments)
        {
            const double peaks[] { std::pow (10.0, segment.leftDbfs / 20.0), std::pow (10.0, segment.rightDbfs / 20.0) };
            const auto length = (std::int64_t) std::llround (segment.seconds * c.sampleRate);

            // For mono only the left peak is used, and the segment's right level is ignored.
            for (std::int64_t i = 0; i < length; ++i, ++index)
                for (int channel = 0; channel < c.numChannels; ++channel)
                    samples.push_back ((float) (peaks[channel] * std::sin (twoPi * 1000.0 * (double) index / c.sampleRate)));
        }

        return samples;
    }

    struct ReferenceMeter
    {
        // Short-term mode keeps the three seconds that lastThreeSeconds reads.
        ReferenceMeter (int numChannels, double sampleRate)
            : state (ebur128_init ((unsigned) numChannels, (unsigned long) sampleRate, EBUR128_MODE_S), destroy)
        {
        }

        void add (const float* interleaved, int numFrames)  { ebur128_add_frames_float (state.get(), interleaved, (size_t) numFrames); }

        double lastThreeSeconds() const
        {
            double loudness = 0.0;
            ebur128_loudness_window (state.get(), 3000, &loudness);
            return loudness;
        }

        // ebur128_destroy takes a pointer to the pointer, so the deleter passes the address of its
        // own copy.
        static void destroy (ebur128_state* st)  { ebur128_destroy (&st); }

        std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state;
    };

    std::vector<LoudnessCase> loudnessCases()
    {
        std::vector<LoudnessCase> cases;

        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            // A tone in one of two channels, and a mono tone, are expected to read 3 dB below
            // their peak level: -18 gives -21, and -20 gives -23.
            cases.push_back ({ "-18 dBFS in the left channel only", rate, 2, { { 4.0, -18.0, silent } }, { { 4.0, -21.0 } } });
            cases.push_back ({ "-23 dBFS in both channels", rate, 2, { { 4.0, -23.0, -23.0 } }, { { 4.0, -23.0 } } });
            cases.push_back ({ "-20 dBFS mono", rate, 1, { { 4.0, -20.0, silent } }, { { 4.0, -23.0 } } });
            // Each reading falls at the end of a 4 s segment, so the three seconds before it hold
            // one level only.
            cases.push_back ({ "20 s stepping in level", rate, 2,
                               { { 4.0, -36.0, -36.0 }, { 4.0, -23.0, -23.0 }, { 4.0, -18.0, -18.0 }, { 4.0, -30.0, -30.0 }, { 4.0, -23.0, -23.0 } },
                               { { 4.0, -36.0 }, { 8.0, -23.0 }, { 12.0, -18.0 }, { 16.0, -30.0 }, { 20.0, -23.0 } } });
        }

        return cases;
    }
}

class LoudnessOfTestSignals : public testing::TestWithParam<LoudnessCase> {};

// Fed in blocks that do not line up with the sub-blocks, the meter is read at every sub-block
// boundary once its window is full: against the reference there, and against the published
// value where the window lies in one level.
TEST_P (LoudnessOfTestSignals, MatchTheReferenceAndThePublishedValues)
{
    const auto& c = GetParam();
    const auto signal = makeSignal (c);
    const auto numFrames = (int) signal.size() / c.numChannels;

    LoudnessMeter meter;
    meter.prepare (c.sampleRate);
    ReferenceMeter reference (c.numChannels, c.sampleRate);
    const auto subBlock = meter.getSubBlockLength();
    // Sub-blocks are a tenth of a second, rounded: 4410 samples at 44.1 kHz and 4800 at 48 kHz.
    ASSERT_EQ (subBlock, (int) std::lround (c.sampleRate / 10.0));

    std::vector<float> left ((size_t) numFrames), right ((size_t) numFrames);

    for (int i = 0; i < numFrames; ++i)
    {
        left[(size_t) i] = signal[(size_t) (i * c.numChannels)];
        // The last channel of each frame; for mono this is the same sample as the left.
        right[(size_t) i] = signal[(size_t) (i * c.numChannels + c.numChannels - 1)];
    }

    int readingsChecked = 0;

    for (int done = 0; done < numFrames;)
    {
        // Blocks stop at 997 samples and at the next sub-block boundary, so a check lands exactly
        // on every boundary while blocks still split sub-blocks; at 48 kHz four blocks of 997 and
        // one of 812 make 4800.
        const auto count = std::min ({ 997, numFrames - done, subBlock - done % subBlock });
        const float* channels[] { left.data() + done, right.data() + done };
        meter.process (channels, c.numChannels, count);
        reference.add (signal.data() + (size_t) (done * c.numChannels), count);
        done += count;

        const auto subBlocksDone = done / subBlock;

        // Checks begin only once windowSubBlocks sub-blocks have been fed.
        if (done % subBlock != 0 || subBlocksDone < LoudnessMeter::windowSubBlocks)
            continue;

        // The meter must be within a thousandth of a LU of the reference at every boundary.
        ASSERT_NEAR (meter.getLoudness(), reference.lastThreeSeconds(), 0.001) << "after " << subBlocksDone << " sub-blocks";

        // A reading at 8.0 s matches the boundary after 80 sub-blocks.
        for (const auto& reading : c.readings)
            if (std::lround (reading.seconds * 10.0) == subBlocksDone)
            {
                EXPECT_NEAR (meter.getLoudness(), reading.lufs, 0.1) << "at " << reading.seconds << " s";
                ++readingsChecked;
            }
    }

    // Every expected reading must have been reached, so a case whose signal ends early fails.
    EXPECT_EQ (readingsChecked, (int) c.readings.size());
}

INSTANTIATE_TEST_SUITE_P (LoudnessMeter, LoudnessOfTestSignals, testing::ValuesIn (loudnessCases()));

TEST (LoudnessMeter, KWeightingAt48kHzIsThePublishedFilterPair)
{
    const auto stages = LoudnessMeter::kWeighting (48000.0);
    const double expected[2][5] { { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 },
                                  { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 } };

    for (size_t stage = 0; stage < 2; ++stage)
    {
        const auto& s = stages[stage];
        // Feed-forward b0, b1, b2 then feedback a1, a2 of each stage, each checked to within
        // 1e-13.
        const double actual[] { s.b0, s.b1, s.b2, s.a1, s.a2 };

        for (size_t k = 0; k < 5; ++k)
            EXPECT_NEAR (actual[k], expected[stage][k], 1e-13) << "stage " << stage << ", coefficient " << k;
    }
}

TEST (LoudnessMeter, IsReadyAfter400MillisecondsAndForgetsOnReset)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    std::vector<float> sine (1920);

    // A 48-sample period at 48 kHz is 1 kHz, and a peak of 0.1 is -20 dBFS in both channels,
    // expected to read -20 LUFS.
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.1f * (float) std::sin (twoPi * (double) i / 48.0);

    const float* channels[] { sine.data(), sine.data() };

    // 19 200 samples make 400 ms; the last sample completes the fourth sub-block.
    for (int block = 0; block < 9; ++block)
        meter.process (channels, 2, 1920);

    // 9 × 1920 + 1919 = 19199 samples, one short of 400 ms.
    meter.process (channels, 2, 1919);
    EXPECT_FALSE (meter.isReady());
    meter.process (channels, 2, 1);
    EXPECT_TRUE (meter.isReady());
    EXPECT_NEAR (meter.getLoudness(), -20.0, 0.1);

    // After reset the meter is not ready and reads minus infinity, as it does before any input.
    meter.reset();
    EXPECT_FALSE (meter.isReady());
    EXPECT_EQ (meter.getLoudness(), -std::numeric_limits<double>::infinity());
}

TEST (LoudnessMeter, DigitalSilenceReadsMinusInfinity)
{
    LoudnessMeter meter;
    meter.prepare (44100.0);
    const std::vector<float> silence (44100, 0.0f);
    const float* channels[] { silence.data(), silence.data() };
    meter.process (channels, 2, 44100);

    EXPECT_TRUE (meter.isReady());
    // A second of zeros is enough to be ready, yet it reads minus infinity rather than a finite
    // floor.
    EXPECT_EQ (meter.getLoudness(), -std::numeric_limits<double>::infinity());
}
}

namespace Tarnwhelm
{
// The newest sub-block tells a pause at once, where the window still holds the sound before it.
TEST (LoudnessMeter, NewestSubBlockReadsOnlyWhatSoundsNow)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    std::vector<float> sine (48000);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.1f * (float) std::sin (6.283185307179586 * (double) i / 48.0);

    const std::vector<float> silence (4800, 0.0f);
    const float* sound[] { sine.data(), sine.data() };
    const float* pause[] { silence.data(), silence.data() };

    // Before any input, the newest sub-block reads minus infinity.
    EXPECT_EQ (meter.getNewestLoudness(), -std::numeric_limits<double>::infinity());
    meter.process (sound, 2, 48000);
    EXPECT_NEAR (meter.getNewestLoudness(), -20.0, 0.1);

    // Only the filters' ringing is left in it.
    meter.process (pause, 2, 4800);
    // The pause is 4800 samples, exactly one sub-block, so the newest sub-block holds none of the
    // tone.
    EXPECT_LT (meter.getNewestLoudness(), -50.0);
    // Eleven sub-blocks have been seen and ten hold the tone, so the expected window power is
    // 10/11 of the tone's: 10 × log10 (10 / 11) ≈ -0.41 dB, about -20.41.
    EXPECT_NEAR (meter.getLoudness(), -20.0 + 10.0 * std::log10 (10.0 / 11.0), 0.1);
}
}

namespace Tarnwhelm
{
// The filters run in lanes: every instruction set, and a meter measured together with another,
// give the loudness of a meter measured alone in four lanes, bit for bit.
TEST (LoudnessMeter, GivesTheSameLoudnessInEveryKernelAndTogether)
{
    std::vector<float> left (30000), right (30000), other (30000);

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.3f * (float) std::sin (0.031 * (double) i);
        // The right channel's phase grows with the square of the index, so its frequency rises
        // along the signal.
        right[i] = 0.2f * (float) std::sin (0.0007 * (double) i * (double) i / 100.0);
        other[i] = 0.5f * (float) std::sin (0.11 * (double) i);
    }

    const float* stereo[] { left.data(), right.data() };
    const float* otherStereo[] { other.data(), other.data() };
    const auto measure = [&] (InstructionSet set, bool together)
    {
        LoudnessMeter meter, partner;

        for (auto* m : { &meter, &partner })
        {
            m->setInstructionSet (set);
            m->prepare (44100.0);
        }

        for (int done = 0; done < (int) left.size(); done += 1000)
        {
            const float* block[] { stereo[0] + done, stereo[1] + done };
            const float* otherBlock[] { otherStereo[0] + done, otherStereo[1] + done };

            // The partner gets a different signal, so any mixing between the two meters' lanes
            // would change the result.
            if (together)
                LoudnessMeter::processTogether (meter, block, partner, otherBlock, 2, 1000);
            else
                meter.process (block, 2, 1000);
        }

        return meter.getLoudness();
    };

    const auto alone = measure (InstructionSet::fourLanes, false);
    // EXPECT_EQ on doubles requires the same value, not a near one.
    EXPECT_EQ (measure (InstructionSet::fourLanes, true), alone);

    // AVX2 runs are checked only where the processor supports them.
    if (isSupported (InstructionSet::avx2))
    {
        EXPECT_EQ (measure (InstructionSet::avx2, false), alone);
        EXPECT_EQ (measure (InstructionSet::avx2, true), alone);
    }
}
}
