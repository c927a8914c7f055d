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
    static constexpr int blockSize = 64;

    void SetUp() override
    {
        processor.setPlayHead (&playHead);
        Testing::setParameter (processor, ParameterIDs::bypass, 1.0f);
        processor.prepareToPlay (48000.0, blockSize);
    }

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
        const auto weight = 0.5f - 0.5f * std::cos ((float) elapsed * 3.1415927f / 289.0f);
        return from + weight * (to - from);
    }

    ScriptedPlayHead playHead;
    TarnwhelmProcessor processor;
};

TEST_F (Declick, BackwardJumpGlidesFromTheLastSampleOver288SamplesAcrossBlocks)
{
    processConstant (0.5f, 0);
    processConstant (0.5f, blockSize);

    std::vector<float> output;

    for (int block = 0; block < 6; ++block)
    {
        const auto buffer = processConstant (-0.5f, block * blockSize);
        ASSERT_EQ (buffer.getSample (0, 0), buffer.getSample (1, 0));
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    for (int k = 0; k < 288; ++k)
        ASSERT_FLOAT_EQ (output[(size_t) k], expectedGlide (k + 1, 0.5f, -0.5f)) << "sample " << k;

    for (size_t k = 288; k < output.size(); ++k)
        ASSERT_EQ (output[k], -0.5f) << "sample " << k;
}

TEST_F (Declick, ForwardJumpsAndMissingTimelinesDoNothing)
{
    processConstant (0.5f, 0);
    EXPECT_EQ (processConstant (-0.5f, 100000).getSample (0, 0), -0.5f);
    EXPECT_EQ (processConstant (0.5f, -1).getSample (0, 0), 0.5f);
    EXPECT_EQ (processConstant (-0.5f, 100000 + blockSize).getSample (0, 0), -0.5f);
}

TEST_F (Declick, EmptyBlocksLeaveTheFadeAndTheLevelsWhereTheyWere)
{
    processConstant (0.5f, 1000);
    const auto levelBefore = processor.outputLevelDb[0].load();

    playHead.timeInSamples = 0;
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.outputLevelDb[0].load(), levelBefore);

    const auto resumed = processConstant (-0.5f, 0);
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
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}
}
}
