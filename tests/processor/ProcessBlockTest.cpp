/*
 * Drives TarnwhelmProcessor::processBlock directly and checks what it leaves behind: the declick
 * glide after the timeline jumps backwards, the published input and output levels, output peak,
 * band activity and analyser frames, the bus layouts it accepts and its identity as a stereo
 * effect. The declick tests bypass the engine and feed constant blocks stamped with a scripted
 * time, so each output sample is the fade alone. The metering tests compare the published atomics
 * with computeRmsDb and a plain peak over the same block.
 */
#include "dsp/LevelMath.h"
#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tarnwhelm
{
namespace
{
// A transport whose position the test moves by hand.
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    // A position is always returned, but it carries a time only when timeInSamples is not
    // negative, which models a host without a timeline.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;

        if (timeInSamples >= 0)
            info.setTimeInSamples (timeInSamples);

        return info;
    }

    juce::int64 timeInSamples = -1;
};

// With the engine bypassed the block leaves the processor exactly as the declick shaped it.
class Declick : public testing::Test
{
protected:
    // 64 samples per block make the 288-sample glide span four and a half blocks.
    static constexpr int blockSize = 64;

    void SetUp() override
    {
        // The play head is attached before any block is processed, so processBlock can read the
        // scripted time.
        processor.setPlayHead (&playHead);
        Testing::setParameter (processor, ParameterIDs::bypass, 1.0f);
        processor.prepareToPlay (48000.0, blockSize);
    }

    // Fills both channels with one value, stamps the block with the given time and returns the
    // processed block.
    juce::AudioBuffer<float> processConstant (float value, juce::int64 time)
    {
        playHead.timeInSamples = time;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, blockSize);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer;
    }

    static float expectedGlide (int elapsed, float from, float to)
    {
        // Raised-cosine weight over 289 steps. At elapsed 1 the weight is near 0, and at elapsed
        // 289 the cosine is -1, giving a weight of 1, the target.
        const auto weight = 0.5f - 0.5f * std::cos ((float) elapsed * 3.1415927f / 289.0f);
        return from + weight * (to - from);
    }

    ScriptedPlayHead playHead;
    TarnwhelmProcessor processor;
};

TEST_F (Declick, BackwardJumpGlidesFromTheLastSampleOver288SamplesAcrossBlocks)
{
    // Two continuous blocks end at time 128. The loop's first block at time 0 is therefore a
    // backward jump.
    processConstant (0.5f, 0);
    processConstant (0.5f, blockSize);

    std::vector<float> output;

    for (int block = 0; block < 6; ++block)
    {
        const auto buffer = processConstant (-0.5f, block * blockSize);
        // Both channels carry the same fade.
        ASSERT_EQ (buffer.getSample (0, 0), buffer.getSample (1, 0));
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    // Samples 0 to 287 are glide steps 1 to 288. From sample 288 on, the output must equal the
    // input exactly.
    for (int k = 0; k < 288; ++k)
        ASSERT_FLOAT_EQ (output[(size_t) k], expectedGlide (k + 1, 0.5f, -0.5f)) << "sample " << k;

    for (size_t k = 288; k < output.size(); ++k)
        ASSERT_EQ (output[k], -0.5f) << "sample " << k;
}

TEST_F (Declick, ForwardJumpsAndMissingTimelinesDoNothing)
{
    processConstant (0.5f, 0);
    // A forward jump of 100000, a block without a time, and the block after it each pass the input
    // through unchanged.
    EXPECT_EQ (processConstant (-0.5f, 100000).getSample (0, 0), -0.5f);
    EXPECT_EQ (processConstant (0.5f, -1).getSample (0, 0), 0.5f);
    EXPECT_EQ (processConstant (-0.5f, 100000 + blockSize).getSample (0, 0), -0.5f);
}

TEST_F (Declick, EmptyBlocksLeaveTheFadeAndTheLevelsWhereTheyWere)
{
    processConstant (0.5f, 1000);
    const auto levelBefore = processor.outputLevelDb[0].load();

    // Time 0 after a block at 1000 is a backward jump, but the block is empty.
    playHead.timeInSamples = 0;
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.outputLevelDb[0].load(), levelBefore);

    const auto resumed = processConstant (-0.5f, 0);
    // The next real block still glides from the last real sample, 0.5, at its first step, so the
    // empty block neither started nor advanced a fade.
    EXPECT_FLOAT_EQ (resumed.getSample (0, 0), expectedGlide (1, 0.5f, -0.5f));
}

TEST (ProcessorLevels, BypassedBlocksStillPublishLevelsAndPeak)
{
    TarnwhelmProcessor processor;
    Testing::setParameter (processor, ParameterIDs::bypass, 1.0f);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, 512);
    buffer.clear (1, 0, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // A left channel filled with 1.0 has an RMS of 0 dB, and the silent right channel reads the
    // -60 dB floor.
    EXPECT_FLOAT_EQ (processor.inputLevelDb[0].load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.inputLevelDb[1].load(), -60.0f);
    EXPECT_FLOAT_EQ (processor.outputLevelDb[0].load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.outputPeak.load(), 1.0f);
}

TEST (ProcessorLevels, BlocksLargerThanAnnouncedAreProcessed)
{
    TarnwhelmProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 4096);

    for (int i = 0; i < 4096; ++i)
        buffer.setSample (0, i, 0.25f * std::sin (0.01f * (float) i));

    buffer.copyFrom (1, 0, buffer, 0, 0, 4096);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int i = 0; i < 4096; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));

    EXPECT_GT (processor.outputLevelDb[0].load(), -30.0f);
}

// left and right produce the sample at an absolute index of the four-block stream.
struct MeteredSignal
{
    const char* name;
    bool bypassed;
    float (*left) (int);
    float (*right) (int);
};

void PrintTo (const MeteredSignal& signal, std::ostream* os)  { *os << signal.name; }

float silence (int)        { return 0.0f; }
float music (int i)        { return 0.3f * std::sin (0.0144f * (float) i) + 0.2f * std::sin (0.163f * (float) i); }
// A fresh Random seeded from the index makes each sample depend only on i, in the range -0.5 to
// 0.5.
float noise (int i)        { return juce::Random ((juce::int64) i * 7919 + 13).nextFloat() - 0.5f; }
// A peak of 1.4e-4 is about -77 dB, below the -60 dB floor.
float quietSine (int i)    { return 1.4e-4f * std::sin (0.05f * (float) i); }
// One -0.75 sample at the last index of each 512-sample block.
float lateClick (int i)    { return i % 512 == 511 ? -0.75f : 0.0f; }

class MeteredBlocks : public testing::TestWithParam<MeteredSignal> {};

// Whatever shortcut a block takes, the meters and the analyser show what the plain measures of
// the block's input and output give.
TEST_P (MeteredBlocks, ShowThePlainLevelsPeaksAndFrames)
{
    constexpr int blockSize = 512;
    TarnwhelmProcessor processor;
    Testing::setParameter (processor, ParameterIDs::bypass, GetParam().bypassed ? 1.0f : 0.0f);
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> input (2, 4 * blockSize), output (2, 4 * blockSize);

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        input.setSample (0, i, GetParam().left (i));
        input.setSample (1, i, GetParam().right (i));
    }

    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, input, channel, block * blockSize, blockSize);

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
        {
            output.copyFrom (channel, block * blockSize, buffer, channel, 0, blockSize);
            // Exact equality: each published level must be the RMS of the whole block, as
            // computeRmsDb gives it.
            EXPECT_EQ (processor.inputLevelDb[(size_t) channel].load(), computeRmsDb (input.getReadPointer (channel, block * blockSize), blockSize));
            EXPECT_EQ (processor.outputLevelDb[(size_t) channel].load(), computeRmsDb (buffer.getReadPointer (channel), blockSize));
        }

        float peak = 0.0f;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                peak = std::max (peak, std::abs (buffer.getSample (channel, i)));

        // The published peak is the largest magnitude across both channels of the processed block.
        EXPECT_EQ (processor.outputPeak.load(), peak);
    }

    // When bypassed, the output must equal the input bit for bit.
    if (GetParam().bypassed)
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i));

    // After four blocks, the newest frame must hold the first AnalyserFrame::size samples of the
    // run, both input and output.
    ASSERT_TRUE (processor.analyser.takeNewestFrame());
    const auto& frame = processor.analyser.readerFrame();

    for (int i = 0; i < AnalyserFrame::size; ++i)
    {
        ASSERT_EQ (frame.inputLeft[(size_t) i], input.getSample (0, i));
        ASSERT_EQ (frame.inputRight[(size_t) i], input.getSample (1, i));
        ASSERT_EQ (frame.outputLeft[(size_t) i], output.getSample (0, i));
        ASSERT_EQ (frame.outputRight[(size_t) i], output.getSample (1, i));
    }
}

TEST (ProcessorLevels, SilenceWithQuietMemoriesReadsSilenceEverywhere)
{
    TarnwhelmProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
    {
        // Silent input reads the -60 dB floor, and every band meter and the output peak read
        // exactly 0.
        EXPECT_EQ (processor.inputLevelDb[(size_t) channel].load(), -60.0f);
        EXPECT_EQ (processor.outputLevelDb[(size_t) channel].load(), -60.0f);
    }

    for (size_t band = 0; band < processor.bandActivity.size(); ++band)
    {
        EXPECT_EQ (processor.bandActivity[band].load(), 0.0f);
        EXPECT_EQ (processor.bandPeak[band].load(), 0.0f);
    }

    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Processor, MeteredBlocks, testing::Values (
    MeteredSignal { "bypassed music", true, music, noise },
    MeteredSignal { "bypassed quiet sine, silent right", true, quietSine, silence },
    MeteredSignal { "bypassed clicks", true, lateClick, music },
    MeteredSignal { "bypassed silence", true, silence, silence },
    MeteredSignal { "silence", false, silence, silence },
    MeteredSignal { "music", false, music, noise },
    MeteredSignal { "click after silence", false, lateClick, silence }));

struct LayoutCase
{
    juce::AudioChannelSet input, output;
    bool supported;
};

void PrintTo (const LayoutCase& layoutCase, std::ostream* os)
{
    *os << layoutCase.input.getDescription() << " in, " << layoutCase.output.getDescription() << " out";
}

class BusLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayouts, AcceptOnlyMatchingMonoOrStereo)
{
    TarnwhelmProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (GetParam().input);
    layout.outputBuses.add (GetParam().output);
    // Only the same mono or stereo set on both input and output is accepted; mismatched sets,
    // surround and a disabled input are refused.
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().supported);
}

INSTANTIATE_TEST_SUITE_P (Processor, BusLayouts, testing::Values (
    LayoutCase { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
    LayoutCase { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
    LayoutCase { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
    LayoutCase { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
    LayoutCase { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    LayoutCase { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false }));

TEST (ProcessorIdentity, IsAnEffectWithoutMidiOrTail)
{
    TarnwhelmProcessor processor;
    EXPECT_EQ (processor.getName(), "Tarnwhelm");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // The processor exposes no bypass parameter of its own to the host.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}
}
}
