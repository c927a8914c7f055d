/*
 * Checks that Auto Gain keeps output loudness matched to the input. Each factory preset, plus
 * three at 4x oversampling, processes the demo signal and must come within 1 LU of the input's
 * loudness plus the preset's Output gain. A second test bypasses Full Throttle for about four
 * seconds while the input drops, once by parameter and once by the host. The output level right
 * after the bypass must match the level right before.
 */
#include "presets/ApplyPreset.h"
#include "presets/FactoryPresets.h"
#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"
#include "render/DemoSignal.h"
#include "render/IntegratedLoudness.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <functional>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Finds a factory preset by name; the name must be one of them.
    const FactoryPreset& factoryPreset (const juce::String& name)
    {
        const auto& presets = getFactoryPresets();
        const auto found = std::find_if (presets.begin(), presets.end(), [&] (const FactoryPreset& p) { return p.name == name; });
        jassert (found != presets.end());
        return *found;
    }

    /** Processes the signal in place, block by block; beforeBlock sees where each block starts
        and says whether the host bypasses it. */
    void processInBlocks (TarnwhelmProcessor& processor, juce::AudioBuffer<float>& signal, const std::function<bool (int)>& hostBypasses = {})
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, signal.getNumSamples() - start);
            // The block wraps the signal's own channel pointers at the block's start, so
            // processing writes straight into the signal; the last block may be shorter than 512.
            std::array<float*, 2> channels { signal.getWritePointer (0, start), signal.getWritePointer (1, start) };
            juce::AudioBuffer<float> block (channels.data(), 2, length);

            if (hostBypasses && hostBypasses (start))
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }
    }

    // Integrated loudness of both channels over count samples from the given start, measured with
    // a new meter on each call.
    double lufs (const juce::AudioBuffer<float>& signal, int from, int count)
    {
        IntegratedLoudness loudness (2, sampleRate);
        loudness.add (signal, from, count);
        return loudness.getLufs();
    }

    double rmsDb (const juce::AudioBuffer<float>& signal, int from, int count)
    {
        // Level of channel 0 alone, in decibels.
        return juce::Decibels::gainToDecibels ((double) signal.getRMSLevel (0, from, count));
    }

    struct LoudnessCase
    {
        juce::String preset;
        int oversampling;
    };

    class AutoGainLoudness : public testing::TestWithParam<LoudnessCase> {};
}

// Every factory preset at the host rate, and the quietest, a middle and the loudest oversampled:
// from 3 s on the output is as loud as the input plus the preset's Output gain.
TEST_P (AutoGainLoudness, OutputMatchesInputPlusOutputGain)
{
    const auto& preset = factoryPreset (GetParam().preset);
    TarnwhelmProcessor processor;
    applyPreset (processor.parameters, preset);
    processor.setOversampling (GetParam().oversampling);
    processor.setAutoGain (true);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto input = createDemoSignal (sampleRate);
    auto output = input;
    processInBlocks (processor, output);

    const auto latency = processor.getLatencySamples();
    // from is 144000 samples (3 s). The output is read latency samples later, and count is
    // shortened by the latency so the output window stays inside the buffer.
    const auto from = (int) (3.0 * sampleRate), count = input.getNumSamples() - from - latency;
    EXPECT_NEAR (lufs (output, from + latency, count), lufs (input, from, count) + preset.outputGain, 1.0);
}

std::vector<LoudnessCase> everyPresetAndThreeOversampled()
{
    std::vector<LoudnessCase> cases;

    for (const auto& preset : getFactoryPresets())
        cases.push_back ({ preset.name, 1 });

    // Three presets also run at 4x oversampling.
    for (const auto* name : { "Broken Speaker", "Warm Tape", "Full Throttle" })
        cases.push_back ({ name, 4 });

    return cases;
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, AutoGainLoudness, testing::ValuesIn (everyPresetAndThreeOversampled()),
                          [] (const auto& info)
                          {
                              // Only letters and digits are kept for the test name, so Fold &
                              // Shape at the host rate becomes FoldShape1x.
                              return info.param.preset.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString()
                                     + std::to_string (info.param.oversampling) + "x";
                          });

// Either bypass, with an input four times quieter meanwhile: the output comes back at the level
// it left.
TEST (AutoGainBypass, HoldsThroughEitherBypassPath)
{
    for (const auto byHost : { false, true })
    {
        TarnwhelmProcessor processor;
        applyPreset (processor.parameters, factoryPreset ("Full Throttle"));
        processor.setAutoGain (true);
        processor.prepareToPlay (sampleRate, blockSize);

        // Both ends round down to a block start, 287744 and 479744, so the bypass switches exactly
        // where a block begins and lines up with the quieter stretch of the input.
        const auto bypassStart = 6 * 48000 / blockSize * blockSize, bypassEnd = 10 * 48000 / blockSize * blockSize;
        auto signal = juce::AudioBuffer<float> (2, 12 * 48000);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                signal.setSample (c, i, (i >= bypassStart && i < bypassEnd ? 0.1f : 0.4f) * (float) std::sin (0.0288 * i));

        processInBlocks (processor, signal, [&] (int start)
        {
            const auto bypassed = start >= bypassStart && start < bypassEnd;

            // The parameter path sets Bypass on every block and never has the host bypass; the
            // host path leaves the parameter off.
            if (! byHost)
                Testing::setParameter (processor, ParameterIDs::bypass, bypassed ? 1.0f : 0.0f);

            return byHost && bypassed;
        });

        const auto window = 4800;
        // 4800 samples is 0.1 s. The window just before the bypass starts is compared with one
        // starting 0.1 s after it ends, and they must agree within 0.1 dB.
        EXPECT_NEAR (rmsDb (signal, bypassEnd + window, window), rmsDb (signal, bypassStart - window, window), 0.1) << (byHost ? "host" : "parameter");
    }
}
}
