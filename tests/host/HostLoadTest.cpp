/*
 * Hosts the built VST3 bundle through JUCE's plug-in format manager and checks what a DAW would
 * see: the bundle's description, the parameter list in host order, state save and restore, and
 * audio processing. Before each test the fixture scans the bundle and creates a fresh instance at
 * 48 kHz with 256-sample blocks. Setup fails if no VST3 format is registered, the bundle yields
 * anything but exactly one description, or creation fails.
 */
#include "support/ExpectedParameters.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
// Loads the built bundle through JUCE's VST3 hosting, the way a DAW does.
class HostLoadTest : public testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        formatManager.addDefaultFormats();
        auto* vst3 = findVst3Format();
        ASSERT_NE (vst3, nullptr);

        juce::OwnedArray<juce::PluginDescription> descriptions;
        vst3->findAllTypesForFile (descriptions, juce::File (TARNWHELM_VST3_BUNDLE).getFullPathName());
        ASSERT_EQ (descriptions.size(), 1);
        description = *descriptions[0];

        juce::String error;
        instance = formatManager.createPluginInstance (description, sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    // Picks the VST3 format by name from those registered by addDefaultFormats, or null if none
    // has that name.
    juce::AudioPluginFormat* findVst3Format()
    {
        for (auto* format : formatManager.getFormats())
            if (format->getName() == "VST3")
                return format;

        return nullptr;
    }

    juce::AudioPluginFormatManager formatManager;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (HostLoadTest, DescribesItselfAsTheTarnwhelmEffect)
{
    EXPECT_EQ (description.name, "Tarnwhelm");
    EXPECT_EQ (description.manufacturerName, "Tarnwhelm");
    EXPECT_EQ (description.version, "1.0.5");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (HostLoadTest, ExposesTheParametersInHostOrder)
{
    // The VST3 wrapper appends its own host bypass after the plug-in's 34 parameters.
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 35);
    EXPECT_EQ (parameters[34], instance->getBypassParameter());

    const auto& expected = Tarnwhelm::Testing::getExpectedParameters();
    ASSERT_EQ (expected.size(), 34u);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (parameters[(int) i]->getName (64), expected[i].name) << "parameter " << i;

    EXPECT_EQ (parameters[2]->getText (parameters[2]->getDefaultValue(), 64), "100%");
}

TEST_F (HostLoadTest, StateRoundTripsThroughTheHostInterface)
{
    auto& parameters = instance->getParameters();
    parameters[0]->setValueNotifyingHost (0.75f);   // input gain +12 dB
    parameters[8]->setValueNotifyingHost (1.0f);    // band 1 type: Wavefolder

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);

    // Moves both parameters away from the saved values so the restore has something to bring back.
    parameters[0]->setValueNotifyingHost (0.5f);
    parameters[8]->setValueNotifyingHost (0.0f);
    instance->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_NEAR (parameters[0]->getValue(), 0.75f, 1.0e-4f);
    EXPECT_NEAR (parameters[8]->getValue(), 1.0f, 1.0e-4f);

    juce::MemoryBlock savedAgain;
    instance->getStateInformation (savedAgain);
    // Saving again right after restoring must give identical bytes, so a save, load and save cycle
    // is stable.
    EXPECT_EQ (saved, savedAgain);
}

TEST_F (HostLoadTest, ProcessesAudioBlocks)
{
    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 32; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.05f * (float) (block * blockSize + i)));

        instance->processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }

    // The last processed block must still carry signal on channel 0, so the plug-in is not
    // outputting silence.
    EXPECT_GT (buffer.getMagnitude (0, blockSize), 0.1f);
    instance->releaseResources();
}
}
