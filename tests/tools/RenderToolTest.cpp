#include "presets/PresetManager.h"
#include "processor/ParameterIDs.h"
#include "render/AudioFileRenderer.h"
#include "render/ParameterSettings.h"
#include "render/RenderTool.h"
#include "render/SpectrumPlot.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Tarnwhelm
{
namespace
{
using Testing::getParameter;

class RenderToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        formats.registerBasicFormats();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override  { folder.deleteRecursively(); }

    int run (juce::StringArray arguments)
    {
        out.str ({});
        err.str ({});
        RenderTool tool (out, err, false);
        return tool.run (arguments);
    }

    juce::File file (const juce::String& name) const  { return folder.getChildFile (name); }

    static juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        juce::Random random (7);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (channel, i, 0.4f * std::sin (0.031f * (float) i * (float) (channel + 1)) + 0.05f * (random.nextFloat() - 0.5f));

        return signal;
    }

    juce::File writeSignal (const juce::String& name, const juce::AudioBuffer<float>& signal, double sampleRate = 44100.0)
    {
        const auto target = file (name);
        EXPECT_TRUE (AudioFileRenderer::writeBuffer (formats, target, signal, sampleRate).wasOk());
        return target;
    }

    juce::AudioBuffer<float> readAudio (const juce::File& source, double* sampleRate = nullptr)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;

        return audio;
    }

    juce::File folder { juce::File::createTempFile ("render-test") };
    juce::AudioFormatManager formats;
    std::ostringstream out, err;
};

TEST_F (RenderToolTest, RendersExactlyWhatTheProcessorProducesInBlocks)
{
    const auto signal = testSignal (2, 10000);
    const auto input = writeSignal ("in.wav", signal);

    ASSERT_EQ (run ({ input.getFullPathName(), file ("out.wav").getFullPathName(), "--block-size", "256",
                      "--set", "band1_drive=0.5", "--set", "band1_type=Tube", "--set", "crossover2=1500" }), 0) << err.str();

    TarnwhelmProcessor processor;
    Testing::setParameter (processor, ParameterIDs::bandDrive (1), 0.5f);
    Testing::setParameter (processor, ParameterIDs::bandType (1), 1.0f);
    Testing::setParameter (processor, ParameterIDs::crossover2, 1500.0f);
    processor.prepareToPlay (44100.0, 256);
    auto expected = readAudio (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < expected.getNumSamples(); start += 256)
    {
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, juce::jmin (256, expected.getNumSamples() - start));
        processor.processBlock (block, midi);
    }

    const auto rendered = readAudio (file ("out.wav"));
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << " sample " << i;

    EXPECT_NE (out.str().find ("rendered 0.23 s"), std::string::npos) << out.str();
}

// The filters' latency is trimmed and the tail flushed: the oversampled render lines up with
// Off's from the first sample to the last.
TEST_F (RenderToolTest, OversampledOutputKeepsTheInputsLengthAndTiming)
{
    const auto signal = testSignal (2, 6000);
    const auto input = writeSignal ("in.wav", signal).getFullPathName();
    ASSERT_EQ (run ({ input, file ("off.wav").getFullPathName(), "--oversampling", "1" }), 0) << err.str();
    const auto off = readAudio (file ("off.wav"));

    for (const auto* factor : { "2", "4", "8" })
    {
        ASSERT_EQ (run ({ input, file ("over.wav").getFullPathName(), "--oversampling", factor, "--force" }), 0) << err.str();
        const auto over = readAudio (file ("over.wav"));
        ASSERT_EQ (over.getNumSamples(), signal.getNumSamples()) << factor;

        for (const auto& [from, to] : { std::pair { 0, 1000 }, std::pair { 5000, 6000 } })
        {
            double difference = 0.0, level = 0.0;

            for (int i = from; i < to; ++i)
            {
                difference += std::pow (over.getSample (0, i) - off.getSample (0, i), 2.0);
                level += std::pow (off.getSample (0, i), 2.0);
            }

            EXPECT_LT (10.0 * std::log10 (difference / level), -30.0) << factor << "x from sample " << from;
        }
    }
}

// Bypassed, the effect still delays by the latency it reports, which the tool trims like any
// other: the render is the input, sample for sample.
TEST_F (RenderToolTest, BypassedRenderIsTheInputAtEveryOversampling)
{
    const auto input = writeSignal ("in.wav", testSignal (2, 3000));
    const auto expected = readAudio (input);

    for (const auto* factor : { "1", "2", "4", "8" })
    {
        ASSERT_EQ (run ({ input.getFullPathName(), file ("bypassed.wav").getFullPathName(), "--oversampling", factor,
                          "--set", "bypass=1", "--set", "band0_drive=1", "--force" }), 0) << err.str();
        const auto rendered = readAudio (file ("bypassed.wav"));
        ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples()) << factor;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (rendered.getSample (channel, i), expected.getSample (channel, i)) << factor << "x, channel " << channel << " sample " << i;
    }
}

TEST_F (RenderToolTest, MonoStaysMonoAtItsSampleRate)
{
    const auto input = writeSignal ("mono.flac", testSignal (1, 4000), 32000.0);
    ASSERT_EQ (run ({ input.getFullPathName(), file ("mono-out.wav").getFullPathName(), "--quiet" }), 0) << err.str();

    double sampleRate = 0.0;
    const auto rendered = readAudio (file ("mono-out.wav"), &sampleRate);
    EXPECT_EQ (rendered.getNumChannels(), 1);
    EXPECT_EQ (rendered.getNumSamples(), 4000);
    EXPECT_EQ (sampleRate, 32000.0);
}

TEST_F (RenderToolTest, LaterSettingsWinOverEarlierOnes)
{
    TarnwhelmProcessor source;
    Testing::setParameter (source, ParameterIDs::mix, 0.7f);
    Testing::setParameter (source, ParameterIDs::tilt, -0.5f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    ASSERT_TRUE (file ("host.state").replaceWithData (state.getData(), state.getSize()));
    Testing::setParameter (source, ParameterIDs::mix, 0.4f);
    ASSERT_TRUE (PresetManager (source).savePresetFile (file ("mine.tarnwhelm")));

    struct Case
    {
        std::vector<SettingSource> settings;
        float expectedMix;
    };

    using Kind = SettingSource::Kind;
    const auto stateFile = file ("host.state").getFullPathName();
    const auto presetFile = file ("mine.tarnwhelm").getFullPathName();
    const std::vector<Case> cases {
        { { { Kind::factoryPreset, "Master Bus Glue" } }, 0.6f },
        { { { Kind::factoryPreset, "Master Bus Glue" }, { Kind::parameterValue, "mix=0.25" } }, 0.25f },
        { { { Kind::parameterValue, "mix=0.25" }, { Kind::factoryPreset, "Master Bus Glue" } }, 0.6f },
        { { { Kind::factoryPreset, "Master Bus Glue" }, { Kind::stateFile, stateFile } }, 0.7f },
        { { { Kind::stateFile, stateFile }, { Kind::presetFile, presetFile } }, 0.4f },
        { { { Kind::presetFile, presetFile }, { Kind::parameterValue, "mix=0.1" } }, 0.1f },
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        TarnwhelmProcessor processor;
        ParameterSettings settings (processor);

        for (const auto& setting : cases[i].settings)
            ASSERT_TRUE (settings.apply (setting).wasOk()) << "case " << i;

        EXPECT_NEAR (getParameter (processor, ParameterIDs::mix), cases[i].expectedMix, 1.0e-6f) << "case " << i;
    }
}

TEST_F (RenderToolTest, ParameterValuesAreReadInTheirOwnUnits)
{
    TarnwhelmProcessor processor;
    ParameterSettings settings (processor);

    for (const auto* assignment : { "band0_type=Fuzz", "crossover1=150", "band2_drive=0.6", "band3_mute=on", "outputGain=-3.5" })
        ASSERT_TRUE (settings.apply ({ SettingSource::Kind::parameterValue, assignment }).wasOk()) << assignment;

    EXPECT_EQ (getParameter (processor, ParameterIDs::bandType (0)), 3.0f);
    EXPECT_EQ (getParameter (processor, ParameterIDs::crossover1), 150.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::bandDrive (2)), 0.6f);
    EXPECT_EQ (getParameter (processor, ParameterIDs::bandMute (3)), 1.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::outputGain), -3.5f);
}

struct ErrorCase
{
    const char* name;
    std::vector<juce::String> arguments;
    const char* message;
};

TEST_F (RenderToolTest, ErrorsExitWithTwoAndWriteNothing)
{
    const auto input = writeSignal ("in.wav", testSignal (2, 1000)).getFullPathName();
    file ("text.wav").replaceWithText ("not audio");
    file ("bad.tarnwhelm").replaceWithText ("<Nope/>");
    file ("bad.state").replaceWithText ("not a state block");
    juce::AudioBuffer<float> surround (6, 100);
    surround.clear();
    writeSignal ("surround.wav", surround);

    const auto out = file ("out.wav").getFullPathName();
    const std::vector<ErrorCase> cases {
        { "missing input", { file ("none.wav").getFullPathName(), out }, "does not exist" },
        { "not audio", { file ("text.wav").getFullPathName(), out }, "not a readable audio file" },
        { "six channels", { file ("surround.wav").getFullPathName(), out }, "only mono and stereo" },
        { "unknown option", { input, out, "--loud" }, "unknown option --loud" },
        { "unknown parameter", { input, out, "--set", "band9_drive=1" }, "unknown parameter ID 'band9_drive'" },
        { "out of range", { input, out, "--set", "crossover1=5" }, "out of range for crossover1" },
        { "not a number", { input, out, "--set", "mix=lots" }, "'lots' is not a number for mix" },
        { "bad choice", { input, out, "--set", "band0_type=Chorus" }, "is not a choice of band0_type" },
        { "unknown preset", { input, out, "--preset", "Warm Tap" }, "closest names: \"Warm Tape\"" },
        { "bad preset file", { input, out, "--preset-file", file ("bad.tarnwhelm").getFullPathName() }, "not a readable Tarnwhelm preset file" },
        { "bad state", { input, out, "--state", file ("bad.state").getFullPathName() }, "not a Tarnwhelm state block" },
        { "unsupported output", { input, file ("out.mp3").getFullPathName() }, "output format '.mp3' is not supported" },
        { "same file", { input, input, "--force" }, "would overwrite the input" },
        { "one file", { input }, "expected an input and an output file" },
        { "bad block size", { input, out, "--block-size", "0" }, "block size '0'" },
        { "bad oversampling", { input, out, "--oversampling", "3" }, "oversampling '3' is not 1, 2, 4 or 8" },
    };

    const auto filesBefore = folder.findChildFiles (juce::File::findFiles, false).size();

    for (const auto& errorCase : cases)
    {
        EXPECT_EQ (run (juce::StringArray (errorCase.arguments.data(), (int) errorCase.arguments.size())), 2) << errorCase.name;
        EXPECT_NE (err.str().find (errorCase.message), std::string::npos) << errorCase.name << ": " << err.str();
        const auto message = err.str();
        EXPECT_EQ (std::count (message.begin(), message.end(), '\n'), 1) << errorCase.name;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), filesBefore) << errorCase.name;
    }
}

TEST_F (RenderToolTest, AnExistingOutputIsReplacedOnlyWithForce)
{
    const auto input = writeSignal ("in.wav", testSignal (2, 1000)).getFullPathName();
    const auto output = file ("out.wav");
    output.replaceWithText ("keep me");

    EXPECT_EQ (run ({ input, output.getFullPathName() }), 2);
    EXPECT_NE (err.str().find ("add --force"), std::string::npos);
    EXPECT_EQ (output.loadFileAsString(), "keep me");

    EXPECT_EQ (run ({ input, output.getFullPathName(), "--force" }), 0) << err.str();
    EXPECT_EQ (readAudio (output).getNumSamples(), 1000);
}

TEST_F (RenderToolTest, PlotIsAPngOfTheSpectra)
{
    const auto input = writeSignal ("in.wav", testSignal (2, 20000)).getFullPathName();
    const auto plot = file ("plot.png");
    ASSERT_EQ (run ({ input, file ("out.wav").getFullPathName(), "--plot", plot.getFullPathName(), "--preset", "Fuzz Machine" }), 0) << err.str();

    const auto image = juce::ImageFileFormat::loadFrom (plot);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), SpectrumPlot::width);
    EXPECT_EQ (image.getHeight(), SpectrumPlot::height);
    EXPECT_NE (out.str().find ("wrote " + plot.getFullPathName().toStdString()), std::string::npos);

    EXPECT_EQ (run ({ input, file ("out2.wav").getFullPathName(), "--plot", file ("plot.jpg").getFullPathName() }), 2);
    EXPECT_FALSE (file ("out2.wav").exists());
}

TEST_F (RenderToolTest, DemoIsDeterministicEightSecondsOfStereo)
{
    ASSERT_EQ (run ({ "--demo", file ("a.wav").getFullPathName() }), 0) << err.str();
    ASSERT_EQ (run ({ "--demo", file ("b.wav").getFullPathName() }), 0) << err.str();

    double sampleRate = 0.0;
    const auto demo = readAudio (file ("a.wav"), &sampleRate);
    EXPECT_EQ (demo.getNumChannels(), 2);
    EXPECT_EQ (demo.getNumSamples(), (int) (8.0 * sampleRate));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (demo.getMagnitude (0, demo.getNumSamples())), -3.0f, 0.01f);
    EXPECT_TRUE (file ("a.wav").hasIdenticalContentTo (file ("b.wav")));
}

TEST_F (RenderToolTest, ListsPresetsAndParameters)
{
    ASSERT_EQ (run ({ "--list-presets" }), 0);
    EXPECT_NE (out.str().find ("Sound Design:\n  Full Throttle"), std::string::npos);

    ASSERT_EQ (run ({ "--list-params" }), 0);
    const auto listing = out.str();
    EXPECT_EQ (std::count (listing.begin(), listing.end(), '\n'), 34);
    EXPECT_NE (out.str().find ("crossover3      Crossover 3       1000 to 20000   default 5000    Hz"), std::string::npos) << out.str();
}
}
}
