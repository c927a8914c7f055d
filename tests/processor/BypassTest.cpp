/*
 * Checks that bypass, applied either through the effect's own switch parameter or through the
 * host's bypassed processing call, keeps the reported latency across a switch in mid-stream.
 * makeInput builds a repeatable stereo signal, while setSound and prepare put a processor into a
 * heavily coloured state at a chosen oversampling factor. BlockRun feeds a span of that signal
 * through in fixed-size blocks and decides bypass per block. Each parameterised case compares the
 * output after the switch either with the delayed input or with a second, freshly prepared
 * processor. A last test changes oversampling while bypassed and checks that the output glides
 * between the two delays.
 */
#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace Tarnwhelm
{
namespace
{
// The switch falls at the halfway point, 2048 of 4096, which is a whole number of blocks for both
// tested block sizes: 4 blocks of 512, or 2048 blocks of 1.
constexpr double sampleRate = 48000.0;
constexpr int switchAt = 2048;
constexpr int totalLength = 4096;

using Signal = std::array<std::vector<float>, 2>;

// Low sines that the bands saturate, with a little noise above them.
Signal makeInput (int length)
{
    Signal signal;
    // A fixed seed gives the same noise on every run.
    juce::Random random (11);

    // Adding the channel index to the low sine's phase shifts the two channels by one radian, so a
    // mix-up between channels would show.
    for (size_t channel = 0; channel < signal.size(); ++channel)
        for (int i = 0; i < length; ++i)
            signal[channel].push_back (0.5f * (float) std::sin (0.013 * i + (double) channel)
                                       + 0.2f * (float) std::sin (0.29 * i) + 0.02f * (random.nextFloat() - 0.5f));

    return signal;
}

// Saturation and feedback on every band, so that the effect is far from the input.
void setSound (TarnwhelmProcessor& processor)
{
    using namespace ParameterIDs;

    for (int band = 0; band < numBands; ++band)
    {
        Testing::setParameter (processor, bandDrive (band), 0.7f);
        // Each band gets a different type value: 0 for band 0, 1 for band 1, and so on.
        Testing::setParameter (processor, bandType (band), (float) band);
        Testing::setParameter (processor, bandFeedback (band), 0.3f);
    }

    Testing::setParameter (processor, tilt, 0.4f);
    Testing::setParameter (processor, mix, 0.8f);
}

enum class BypassControl { effectSwitch, hostBypass };

// Keeps a reference to the processor, which must outlive the run. blockSize must be above zero, or
// the loop in process never advances.
struct BlockRun
{
    TarnwhelmProcessor& processor;
    BypassControl control;
    int blockSize;
    int numChannels = 2;

    // Processes input[from, to) in blocks, bypassed or not as asked for each block's start, and
    // returns the output.
    template <typename IsBypassed>
    Signal process (const Signal& input, int from, int to, IsBypassed isBypassed)
    {
        Signal output;
        juce::MidiBuffer midi;

        for (int start = from; start < to; start += blockSize)
        {
            // Only the last block can be shorter than blockSize, when the span is not a multiple
            // of it.
            const auto length = std::min (blockSize, to - start);
            juce::AudioBuffer<float> block (numChannels, length);

            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, input[(size_t) channel].data() + start, length);

            // Bypass is decided once per block from its first sample, so a switch inside a block
            // would take effect only at the next block start.
            const auto bypassed = isBypassed (start);

            // With the effect switch, the parameter is written before every block and processBlock
            // is always called. With host bypass, the parameter is never touched and the bypassed
            // call is used instead.
            if (control == BypassControl::effectSwitch)
                Testing::setParameter (processor, ParameterIDs::bypass, bypassed ? 1.0f : 0.0f);

            if (bypassed && control == BypassControl::hostBypass)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);

            // Output is gathered from index 0 for input sample `from`, so callers must offset by
            // `from` when comparing with the input.
            for (int channel = 0; channel < numChannels; ++channel)
                output[(size_t) channel].insert (output[(size_t) channel].end(), block.getReadPointer (channel),
                                                 block.getReadPointer (channel) + length);
        }

        return output;
    }
};

// The mono layout has to be set before prepareToPlay. An ASSERT failure here returns only from
// prepare, not from the calling test.
void prepare (TarnwhelmProcessor& processor, int oversampling, int blockSize, int numChannels = 2)
{
    if (numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (processor.setBusesLayout (mono));
    }

    setSound (processor);
    processor.setOversampling (oversampling);
    processor.prepareToPlay (sampleRate, blockSize);
}

// numChannels defaults to 2, so the four-value initialisers in everyBypassCase give stereo cases.
struct BypassCase
{
    int oversampling;
    BypassControl control;
    bool switchesOn;
    int blockSize;
    int numChannels = 2;
};

// Builds names such as "4x_Switch_On_Blocks512", with "_Mono" appended for one channel. Every case
// differs in at least one of these fields, so each name is unique.
std::string describe (const testing::TestParamInfo<BypassCase>& info)
{
    const auto& c = info.param;
    return std::to_string (c.oversampling) + "x_" + (c.control == BypassControl::effectSwitch ? "Switch" : "HostBypass")
         + (c.switchesOn ? "_On" : "_Off") + "_Blocks" + std::to_string (c.blockSize) + (c.numChannels == 1 ? "_Mono" : "");
}

class BypassSwitch : public testing::TestWithParam<BypassCase>
{
};

// Switched on, the output continues as the input delayed by the reported latency.
// Switched off, it is what a freshly reset effect plays after first hearing the input of the two
// latencies before the switch (nothing at Off), sample for sample.
TEST_P (BypassSwitch, KeepsTheReportedLatencyOnEitherSide)
{
    const auto& param = GetParam();
    const auto input = makeInput (totalLength);

    TarnwhelmProcessor processor;
    prepare (processor, param.oversampling, param.blockSize, param.numChannels);
    const auto latency = processor.getLatencySamples();
    // The expected latency per factor. For example, 4x must report 54 samples.
    ASSERT_EQ (latency, (std::map<int, int> { { 1, 0 }, { 2, 47 }, { 4, 54 }, { 8, 56 } }).at (param.oversampling));

    BlockRun run { processor, param.control, param.blockSize, param.numChannels };
    const auto numChannels = (size_t) param.numChannels;
    // With switchesOn, blocks starting at 2048 or later are bypassed and earlier ones processed.
    // Otherwise it is the reverse.
    const auto output = run.process (input, 0, totalLength, [&] (int start) { return (start >= switchAt) == param.switchesOn; });

    if (param.switchesOn)
    {
        // The comparison is exact from the very first bypassed sample. At 4x, output sample 2048
        // must equal input sample 1994.
        for (size_t channel = 0; channel < numChannels; ++channel)
            for (int i = switchAt; i < totalLength; ++i)
                ASSERT_EQ (output[channel][(size_t) i], input[channel][(size_t) (i - latency)]) << "channel " << channel << " sample " << i;

        return;
    }

    TarnwhelmProcessor fresh;
    prepare (fresh, param.oversampling, param.blockSize, param.numChannels);
    BlockRun reference { fresh, BypassControl::effectSwitch, param.blockSize, param.numChannels };
    // At 4x this is 108 samples, so the fresh processor first hears input 1940 to 2047 as a single
    // block. At 1x the latency is 0 and nothing is fed, which also avoids a block size of zero.
    const auto lookBack = 2 * latency;

    if (lookBack > 0)
        BlockRun { fresh, BypassControl::effectSwitch, lookBack, param.numChannels }.process (input, switchAt - lookBack, switchAt, [] (int) { return false; });

    // Index 0 of the reference output corresponds to sample switchAt of the run under test.
    const auto expected = reference.process (input, switchAt, totalLength, [] (int) { return false; });
    auto differs = false;

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        for (int i = switchAt; i < totalLength; ++i)
        {
            ASSERT_EQ (output[channel][(size_t) i], expected[channel][(size_t) (i - switchAt)]) << "channel " << channel << " sample " << i;
            // Records whether any sample differs from the delayed input, so the test fails if both
            // runs were simply bypassed.
            differs = differs || output[channel][(size_t) i] != input[channel][(size_t) (i - latency)];
        }
    }

    EXPECT_TRUE (differs) << "the effect should sound once the bypass is off";
}

std::vector<BypassCase> everyBypassCase()
{
    std::vector<BypassCase> cases;

    // 4 factors × 2 controls × 2 directions × 2 block sizes gives 32 stereo cases, and the loop
    // below adds 4 mono ones.
    for (const auto oversampling : { 1, 2, 4, 8 })
        for (const auto control : { BypassControl::effectSwitch, BypassControl::hostBypass })
            for (const auto switchesOn : { true, false })
                for (const auto blockSize : { 1, 512 })
                    cases.push_back ({ oversampling, control, switchesOn, blockSize });

    // A mono block's right lanes run on the left input: the delay and the look-back hold as well.
    for (const auto control : { BypassControl::effectSwitch, BypassControl::hostBypass })
        for (const auto switchesOn : { true, false })
            cases.push_back ({ 4, control, switchesOn, 512, 1 });

    return cases;
}

INSTANTIATE_TEST_SUITE_P (ModesControlsAndBlockSizes, BypassSwitch, testing::ValuesIn (everyBypassCase()), describe);

// A new oversampling choice while bypassed changes the delay; the output fades out and back in
// rather than jumping from one delay to the other.
TEST (BypassedOversamplingChange, FadesBetweenTheTwoDelays)
{
    // 2048 / 128 = 16 bypassed blocks at 4x before the change.
    constexpr int blockSize = 128;
    Signal input;

    for (auto& channel : input)
        for (int i = 0; i < totalLength; ++i)
            channel.push_back (0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / sampleRate));

    TarnwhelmProcessor processor;
    prepare (processor, 4, blockSize);
    BlockRun run { processor, BypassControl::hostBypass, blockSize };
    auto output = run.process (input, 0, switchAt, [] (int) { return true; });
    // The factor changes between blocks without another prepareToPlay, while bypass stays on
    // throughout.
    processor.setOversampling (1);
    const auto after = run.process (input, switchAt, totalLength, [] (int) { return true; });
    // Only channel 0 is joined and checked.
    output[0].insert (output[0].end(), after[0].begin(), after[0].end());

    EXPECT_EQ (processor.getLatencySamples(), 0);
    // Just before the change, the output is the input delayed by the 4x latency of 54.
    EXPECT_EQ (output[0][(size_t) switchAt - 1], input[0][(size_t) switchAt - 1 - 54]);
    // By the last sample the output equals the undelayed input, so the fade has finished within
    // the 2048 samples after the change.
    EXPECT_EQ (output[0].back(), input[0].back());

    // The sine moves by less than 0.007 from one sample to the next; a jump of 54 samples would
    // move it by up to 0.35.
    float largestStep = 0.0f;

    for (size_t i = 1; i < output[0].size(); ++i)
        largestStep = std::max (largestStep, std::abs (output[0][i] - output[0][i - 1]));

    // The limit lies above the sine's own per-sample step and well below the step a jump between
    // delays would cause.
    EXPECT_LT (largestStep, 0.01f);
}
}
}
