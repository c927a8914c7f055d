/*
 * Tests the render tool both in-process, through RenderTool writing to two captured streams, and
 * as a separate process through ToolProcess. Each test gets a fresh temporary folder; inputs are
 * written with AudioFileRenderer::writeBuffer and results read back through the same format
 * manager, so renders can be compared sample for sample. The one-file tests rebuild the expected
 * audio with a TarnwhelmProcessor driven directly. Other tests check settings order through
 * ParameterSettings, option parsing, error messages and exit codes, the batch form with --out-dir,
 * and behaviour under signals.
 */
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "processor/MessageThreadHold.h"
#include "processor/ParameterIDs.h"
#include "render/AudioFileRenderer.h"
#include "render/ParameterSettings.h"
#include "render/RenderTool.h"
#include "render/SpectrumPlot.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

// posix_spawn needs the environment array to hand the test's own environment to the child tool.
extern char** environ;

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
        // With no formats registered, createReaderFor finds no reader and writeBuffer has nothing
        // to write with, so this must run before any helper.
        formats.registerBasicFormats();
        // createTempFile only names an unused path; the folder itself is made here, and the test
        // stops if that fails.
        ASSERT_TRUE (folder.createDirectory());
    }

    // Removes every file a test wrote, including nested batch outputs.
    void TearDown() override  { folder.deleteRecursively(); }

    // Both streams are emptied first, so after several runs in one test only the last run's text
    // is searched. false is the flag the progress test sets to true to get a progress bar.
    int run (juce::StringArray arguments)
    {
        out.str ({});
        err.str ({});
        RenderTool tool (out, err, false);
        return tool.run (arguments);
    }

    juce::File file (const juce::String& name) const  { return folder.getChildFile (name); }

    // Seed 7 makes every call return the same samples. Channel 1's sine advances 0.062 rad per
    // sample, twice channel 0's, so the channels differ. The peak stays below 0.4 + 0.025 = 0.425,
    // well clear of clipping.
    static juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        juce::Random random (7);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (channel, i, 0.4f * std::sin (0.031f * (float) i * (float) (channel + 1)) + 0.05f * (random.nextFloat() - 0.5f));

        return signal;
    }

    // name may contain subfolders below the test folder. A failed write is recorded but does not
    // end the test, and the path is returned anyway.
    juce::File writeSignal (const juce::String& name, const juce::AudioBuffer<float>& signal, double sampleRate = 44100.0)
    {
        const auto target = file (name);
        EXPECT_TRUE (AudioFileRenderer::writeBuffer (formats, target, signal, sampleRate).wasOk());
        return target;
    }

    // An unreadable file gives an empty buffer with no channels, and sampleRate is left untouched.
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

    /** Writes a short test signal below root, or a text file when the name starts with '!'. */
    juce::File writeInput (const juce::File& root, const juce::String& name)
    {
        // The '!' marker is stripped from the path: "!in/lib/notes.txt" becomes a text file at
        // root/in/lib/notes.txt.
        const auto target = root.getChildFile (name.trimCharactersAtStart ("!"));
        // createDirectory also makes the missing parents, so deep paths such as in/lib/deep work.
        EXPECT_TRUE (target.getParentDirectory().createDirectory().wasOk());

        // writeSignal takes a path relative to the test folder, so root must be that folder or lie
        // below it.
        if (name.startsWith ("!"))
            EXPECT_TRUE (target.replaceWithText ("not audio"));
        else
            writeSignal (target.getRelativePathFrom (folder), testSignal (2, 2000));

        return target;
    }

    /** Every file below root by its relative path, sorted; "(kept)" marks files still saying "keep me". */
    static juce::StringArray filesBelow (const juce::File& root)
    {
        juce::StringArray names;

        // Listing is recursive, so outputs in preset subfolders such as "Warm Tape/a.wav" appear
        // with their folder.
        for (const auto& found : root.findChildFiles (juce::File::findFiles, true))
            names.add (found.getRelativePathFrom (root) + (found.loadFileAsString() == "keep me" ? " (kept)" : ""));

        // The case-sensitive sort gives a fixed order, so the joined listing can be compared with
        // a sorted expectation as one string.
        names.sort (false);
        return names;
    }

    // Each fixture instance gets its own unused temporary path.
    juce::File folder { juce::File::createTempFile ("render-test") };
    juce::AudioFormatManager formats;
    std::ostringstream out, err;
};

// The tool and the processor get the same settings and the same 256-sample split, and the outputs
// must match exactly.
TEST_F (RenderToolTest, RendersExactlyWhatTheProcessorProducesInBlocks)
{
    const auto signal = testSignal (2, 10000);
    const auto input = writeSignal ("in.wav", signal);

    ASSERT_EQ (run ({ input.getFullPathName(), file ("out.wav").getFullPathName(), "--block-size", "256",
                      "--set", "band1_drive=0.5", "--set", "band1_type=Tube", "--set", "crossover2=1500" }), 0) << err.str();

    TarnwhelmProcessor processor;
    Testing::setParameter (processor, ParameterIDs::bandDrive (1), 0.5f);
    // Tube is choice index 1 of band1_type, so the direct call sets 1.0.
    Testing::setParameter (processor, ParameterIDs::bandType (1), 1.0f);
    Testing::setParameter (processor, ParameterIDs::crossover2, 1500.0f);
    processor.prepareToPlay (44100.0, 256);
    auto expected = readAudio (input);
    juce::MidiBuffer midi;

    // 10000 samples make 39 full blocks (9984 samples) and a last block of 16, so the final
    // partial block is covered too.
    for (int start = 0; start < expected.getNumSamples(); start += 256)
    {
        // The block refers to expected's own channel data at offset start, so processing happens
        // in place and expected ends up holding the processed audio.
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, juce::jmin (256, expected.getNumSamples() - start));
        processor.processBlock (block, midi);
    }

    const auto rendered = readAudio (file ("out.wav"));
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());

    // ASSERT_EQ demands bit-identical floats and stops at the first mismatch, reporting where it
    // is.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << " sample " << i;

    // 10000 samples at 44100 Hz last 0.2268 s, printed rounded as 0.23.
    EXPECT_NE (out.str().find ("rendered 0.23 s"), std::string::npos) << out.str();
}

// The filters' latency is trimmed and the tail flushed: the oversampled render lines up with
// Off's from the first sample to the last.
TEST_F (RenderToolTest, OversampledOutputKeepsTheInputsLengthAndTiming)
{
    const auto signal = testSignal (2, 6000);
    const auto input = writeSignal ("in.wav", signal).getFullPathName();
    // The 1x render is the reference the oversampled renders are measured against.
    ASSERT_EQ (run ({ input, file ("off.wav").getFullPathName(), "--oversampling", "1" }), 0) << err.str();
    const auto off = readAudio (file ("off.wav"));

    for (const auto* factor : { "2", "4", "8" })
    {
        // --force is needed because over.wav is left over from the previous factor.
        ASSERT_EQ (run ({ input, file ("over.wav").getFullPathName(), "--oversampling", factor, "--force" }), 0) << err.str();
        const auto over = readAudio (file ("over.wav"));
        ASSERT_EQ (over.getNumSamples(), signal.getNumSamples()) << factor;

        // The first window shows that the latency was trimmed, and the last shows that the tail
        // was flushed.
        for (const auto& [from, to] : { std::pair { 0, 1000 }, std::pair { 5000, 6000 } })
        {
            double difference = 0.0, level = 0.0;

            for (int i = from; i < to; ++i)
            {
                difference += std::pow (over.getSample (0, i) - off.getSample (0, i), 2.0);
                level += std::pow (off.getSample (0, i), 2.0);
            }

            // Below -30 dB means the residual energy is under a thousandth of the 1x render's
            // energy in the same window.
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
        // band0_drive=1 would change the sound audibly if bypass let any processing through, so an
        // exact match shows bypass held at every factor.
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
    // A FLAC input at an uncommon rate, so both the channel count and the rate must pass through
    // unchanged to a WAV output.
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
    // The state block saved here holds mix 0.7.
    source.getStateInformation (state);
    ASSERT_TRUE (file ("host.state").replaceWithData (state.getData(), state.getSize()));
    // Changed only after the state was saved, so the preset file holds mix 0.4 and the two files
    // can be told apart.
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
    // The expected mix is whatever the last setting in the list gives: 0.6 from the factory
    // preset, 0.7 from the state file, 0.4 from the preset file, or the value written after
    // "mix=".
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
        // A fresh processor for each case keeps earlier cases from leaking into later ones.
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

    // Choices are read by name: Fuzz is index 3 of band0_type.
    EXPECT_EQ (getParameter (processor, ParameterIDs::bandType (0)), 3.0f);
    EXPECT_EQ (getParameter (processor, ParameterIDs::crossover1), 150.0f);
    // EXPECT_FLOAT_EQ allows a few units of rounding, where converting to the normalised range and
    // back may not be exact.
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::bandDrive (2)), 0.6f);
    // "on" turns a switch to 1.
    EXPECT_EQ (getParameter (processor, ParameterIDs::bandMute (3)), 1.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::outputGain), -3.5f);
}

// message is searched for as a substring of the error stream, and name labels any failure.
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
    // Six silent channels give a readable file that the tool must still refuse, since it takes
    // only mono and stereo.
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

    // The count covers the five files made above. It is not recursive, so any new file directly in
    // the folder shows up as a change.
    const auto filesBefore = folder.findChildFiles (juce::File::findFiles, false).size();

    for (const auto& errorCase : cases)
    {
        EXPECT_EQ (run (juce::StringArray (errorCase.arguments.data(), (int) errorCase.arguments.size())), 2) << errorCase.name;
        EXPECT_NE (err.str().find (errorCase.message), std::string::npos) << errorCase.name << ": " << err.str();
        const auto message = err.str();
        // Exactly one newline means each error is reported on one line.
        EXPECT_EQ (std::count (message.begin(), message.end(), '\n'), 1) << errorCase.name;
        // An unchanged count means a refused run left no output, not even a partial file.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), filesBefore) << errorCase.name;
    }
}

TEST_F (RenderToolTest, AnExistingOutputIsReplacedOnlyWithForce)
{
    const auto input = writeSignal ("in.wav", testSignal (2, 1000)).getFullPathName();
    const auto output = file ("out.wav");
    // Text rather than audio, so a file that was kept is easy to recognise afterwards.
    output.replaceWithText ("keep me");

    EXPECT_EQ (run ({ input, output.getFullPathName() }), 2);
    // The refusal names the option that would allow the overwrite.
    EXPECT_NE (err.str().find ("add --force"), std::string::npos);
    EXPECT_EQ (output.loadFileAsString(), "keep me");

    EXPECT_EQ (run ({ input, output.getFullPathName(), "--force" }), 0) << err.str();
    // After --force the text is gone and the file holds the 1000 rendered samples.
    EXPECT_EQ (readAudio (output).getNumSamples(), 1000);
}

// A 1 kHz sine of -23 dBFS peak in both channels reads -23 LUFS; bypassed the output is the
// input, and the dry band sum at -6 dB is 6 LU quieter.
TEST_F (RenderToolTest, ReportsTheIntegratedLoudnessOfInputAndOutput)
{
    constexpr double sampleRate = 48000.0;
    // Four seconds at 48 kHz, 192000 samples, a length the loudness measurement can integrate
    // over.
    juce::AudioBuffer<float> sine (2, 4 * (int) sampleRate);
    const auto peak = juce::Decibels::decibelsToGain (-23.0f);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (channel, i, peak * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate));

    const auto input = writeSignal ("sine.wav", sine, sampleRate).getFullPathName();
    const std::vector<std::pair<juce::StringArray, std::string>> cases {
        { { "--set", "bypass=on" }, "loudness in -23.0 LUFS, out -23.0 LUFS;" },
        { { "--set", "mix=0", "--set", "outputGain=-6" }, "loudness in -23.0 LUFS, out -29.0 LUFS;" },
    };

    for (const auto& [settings, report] : cases)
    {
        // out.wav is reused across cases, so --force is always given.
        auto arguments = juce::StringArray { input, file ("out.wav").getFullPathName(), "--force" };
        arguments.addArray (settings);
        ASSERT_EQ (run (arguments), 0) << err.str();
        EXPECT_NE (out.str().find (report), std::string::npos) << out.str();
    }
}

// Delta is never in a state block; Auto Gain is, and --auto-gain only ever switches it on.
TEST_F (RenderToolTest, AutoGainAndDeltaReachTheProcessor)
{
    // A state block with Auto Gain on, so loading it can be told apart from the default.
    TarnwhelmProcessor source;
    source.setAutoGain (true);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    ASSERT_TRUE (file ("auto-gain.state").replaceWithData (state.getData(), state.getSize()));
    const auto stateFile = file ("auto-gain.state").getFullPathName();

    struct Case
    {
        juce::StringArray options;
        bool autoGain, delta;
    };

    // The last case loads the state after --delta and gives --auto-gain after it; both end on.
    const std::vector<Case> cases {
        { {}, false, false },
        { { "--auto-gain" }, true, false },
        { { "--delta" }, false, true },
        { { "--state", stateFile }, true, false },
        { { "--delta", "--state", stateFile, "--auto-gain" }, true, true },
    };

    for (const auto& c : cases)
    {
        RenderOptions options;
        // The file names are only parsed here; nothing is read or rendered, and the options go
        // straight to prepareForRender.
        auto arguments = juce::StringArray { "in.wav", "out.wav" };
        arguments.addArray (c.options);
        ASSERT_TRUE (parseRenderOptions (arguments, options).wasOk()) << c.options.joinIntoString (" ");

        TarnwhelmProcessor processor;
        ASSERT_TRUE (ParameterSettings (processor).prepareForRender (options.settings, options.processing).wasOk());
        EXPECT_EQ (processor.isAutoGainOn(), c.autoGain) << c.options.joinIntoString (" ");
        EXPECT_EQ (processor.isDeltaOn(), c.delta) << c.options.joinIntoString (" ");
    }
}

TEST_F (RenderToolTest, PlotIsAPngOfTheSpectra)
{
    const auto input = writeSignal ("in.wav", testSignal (2, 20000)).getFullPathName();
    const auto plot = file ("plot.png");
    // A factory preset is used so the output spectrum differs from the input's.
    ASSERT_EQ (run ({ input, file ("out.wav").getFullPathName(), "--plot", plot.getFullPathName(), "--preset", "Fuzz Machine" }), 0) << err.str();

    const auto image = juce::ImageFileFormat::loadFrom (plot);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), SpectrumPlot::width);
    EXPECT_EQ (image.getHeight(), SpectrumPlot::height);
    // The report names the plot file it wrote.
    EXPECT_NE (out.str().find ("wrote " + plot.getFullPathName().toStdString()), std::string::npos);

    // A .jpg plot name is refused with exit 2 before any audio is written, so out2.wav never
    // appears.
    EXPECT_EQ (run ({ input, file ("out2.wav").getFullPathName(), "--plot", file ("plot.jpg").getFullPathName() }), 2);
    EXPECT_FALSE (file ("out2.wav").exists());
}

TEST_F (RenderToolTest, DemoIsDeterministicEightSecondsOfStereo)
{
    // Two separate runs must produce byte-identical files, which shows the demo does not depend on
    // a random seed.
    ASSERT_EQ (run ({ "--demo", file ("a.wav").getFullPathName() }), 0) << err.str();
    ASSERT_EQ (run ({ "--demo", file ("b.wav").getFullPathName() }), 0) << err.str();

    double sampleRate = 0.0;
    const auto demo = readAudio (file ("a.wav"), &sampleRate);
    EXPECT_EQ (demo.getNumChannels(), 2);
    // Eight seconds at whatever rate the demo uses, read back from the file.
    EXPECT_EQ (demo.getNumSamples(), (int) (8.0 * sampleRate));
    // getMagnitude takes the peak over both channels, which must sit at -3 dBFS within 0.01 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (demo.getMagnitude (0, demo.getNumSamples())), -3.0f, 0.01f);
    EXPECT_TRUE (file ("a.wav").hasIdenticalContentTo (file ("b.wav")));
}

TEST_F (RenderToolTest, ListsPresetsAndParameters)
{
    ASSERT_EQ (run ({ "--list-presets" }), 0);
    // Presets are listed under a category heading, each indented by two spaces.
    EXPECT_NE (out.str().find ("Sound Design:\n  Full Throttle"), std::string::npos);

    ASSERT_EQ (run ({ "--list-params" }), 0);
    const auto listing = out.str();
    // One line per parameter, 34 in all, matching the count of the expected-parameter table.
    EXPECT_EQ (std::count (listing.begin(), listing.end(), '\n'), 34);
    // Columns are padded to fixed widths, so the whole crossover3 line can be matched as one
    // string.
    EXPECT_NE (out.str().find ("crossover3      Crossover 3       1000 to 20000   default 5000    Hz"), std::string::npos) << out.str();
}

/** The built tool as a separate process, started as a user starts it (its main runs no message
    loop); its standard output and error come through one pipe. */
class ToolProcess
{
public:
    // Both standard output and error are copied onto the pipe's write end in the child, and the
    // child closes the read end, so one stream carries everything in the order it was written.
    explicit ToolProcess (const juce::StringArray& arguments)
    {
        int pipeEnds[2] {};
        EXPECT_EQ (pipe (pipeEnds), 0);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);

        // TARNWHELM_RENDER_TOOL serves both as the path to spawn and as the child's argv[0].
        std::vector<std::string> words { TARNWHELM_RENDER_TOOL };

        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        // argv points into the strings held by words, so words must outlive the posix_spawn call.
        std::vector<char*> argv;

        for (auto& word : words)
            argv.push_back (word.data());

        argv.push_back (nullptr);
        EXPECT_EQ (posix_spawn (&pid, TARNWHELM_RENDER_TOOL, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy (&actions);
        // The parent closes its write end; otherwise reads would never reach end of file, even
        // after the child exits.
        close (pipeEnds[1]);
        output = fdopen (pipeEnds[0], "r");
    }

    // Only the stream is closed; waiting for the child is left to finish.
    ~ToolProcess()  { fclose (output); }

    /** The next line of output, empty at the end. */
    std::string readLine()
    {
        // A line longer than 4095 characters comes back in pieces. fgets keeps the newline, so a
        // line is empty only at end of file.
        char line[4096];
        return fgets (line, sizeof (line), output) != nullptr ? line : "";
    }

    void sendSignal (int signal)  { kill (pid, signal); }

    /** Reads the rest of the output into rest; the exit code, or 128 + the signal that ended it. */
    int finish (std::string& rest)
    {
        // All output is read before waitpid, so the child can never block on a full pipe while the
        // parent waits for it.
        for (auto line = readLine(); ! line.empty(); line = readLine())
            rest += line;

        int status = 0;
        waitpid (pid, &status, 0);
        // A child ended by SIGINT (2) gives 130, by SIGTERM (15) gives 143.
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

private:
    pid_t pid = 0;
    FILE* output = nullptr;
};

struct BatchCase
{
    const char* name;
    /** Written below the case's folder: short stereo audio, or text for a name starting with '!'. */
    std::vector<juce::String> inputs;
    /** Placed in the output folder beforehand, saying "keep me". */
    std::vector<juce::String> existing;
    /** IN and OUT at the start of an argument stand for the case's input and output folders. */
    std::vector<juce::String> arguments;
    // The code run must return.
    int exitCode;
    /** Every file in the folder after --out-dir afterwards. */
    std::vector<juce::String> outputs;
    // Searched for in standard output and standard error together.
    const char* message;
};

TEST_F (RenderToolTest, BatchFormExpandsFilesAndFoldersAndReportsEachFile)
{
    std::vector<juce::String> allPresetOutputs;

    // Each preset gets its own output folder named after it, so one input under every preset gives
    // one a.wav per preset.
    for (const auto& preset : getFactoryPresets())
        allPresetOutputs.push_back (preset.name + "/a.wav");

    // Sorted to match the order filesBelow returns.
    std::sort (allPresetOutputs.begin(), allPresetOutputs.end());

    const std::vector<BatchCase> cases {
        { "files and nested folders", { "in/a.wav", "in/lib/b.flac", "in/lib/deep/c.aiff", "!in/lib/notes.txt" }, {},
          { "IN/a.wav", "IN/lib", "--out-dir", "OUT" }, 0, { "a.wav", "b.flac", "deep/c.aiff" }, "3 written, 0 skipped, 0 failed" },
        { "one format", { "in/a.wav", "in/b.flac" }, {}, { "IN", "--out-dir", "OUT", "--format", "aiff" }, 0, { "a.aiff", "b.aiff" }, "2 written" },
        { "output folder inside an input folder", { "in/x.wav", "in/out/old.wav" }, {}, { "IN", "--out-dir", "IN/out" }, 0,
          { "old.wav", "x.wav" }, "1 written" },
        { "names Windows refuses", { "in/con.wav", "in/what?.wav", "in/dot./a.wav" }, {}, { "IN", "--out-dir", "OUT" }, 0,
          { "con_.wav", "dot_/a.wav", "what_.wav" }, "3 written" },
        { "case-only clash", { "in/one/Kick.wav", "in/two/kick.wav" }, {}, { "IN/one", "IN/two", "--out-dir", "OUT" }, 2, {},
          "kick.wav would both be written to" },
        { "output onto an input", { "in/a.wav" }, {}, { "IN/a.wav", "--out-dir", "IN" }, 2, { "a.wav" }, "would overwrite the input" },
        { "presets by name", { "in/a.wav" }, {}, { "IN", "--out-dir", "OUT", "--presets", "Warm Tape, Fold & Shape" }, 0,
          { "Fold & Shape/a.wav", "Warm Tape/a.wav" }, "2 written" },
        { "every preset", { "in/a.wav" }, {}, { "IN", "--out-dir", "OUT", "--all-presets" }, 0, allPresetOutputs, "58 written" },
        { "a corrupt file among good ones", { "in/a.wav", "!in/b.wav", "in/c.wav" }, {}, { "IN", "--out-dir", "OUT" }, 1,
          { "a.wav", "c.wav" }, "b.wav is not a readable audio file" },
        { "existing outputs skipped", { "in/a.wav", "in/b.wav" }, { "a.wav" }, { "IN", "--out-dir", "OUT" }, 0,
          { "a.wav (kept)", "b.wav" }, "1 written, 1 skipped, 0 failed" },
        { "existing outputs replaced with --force", { "in/a.wav", "in/b.wav" }, { "a.wav" }, { "IN", "--out-dir", "OUT", "--force" }, 0,
          { "a.wav", "b.wav" }, "2 written, 0 skipped" },
        { "dry run", { "in/a.wav", "in/b.wav" }, { "a.wav" }, { "IN", "--out-dir", "OUT", "--dry-run" }, 0, { "a.wav (kept)" },
          "1 to write, 1 to skip" },
        { "plot refused", { "in/a.wav" }, {}, { "IN", "--out-dir", "OUT", "--plot", "OUT/p.png" }, 2, {}, "--plot draws the spectra of one file" },
        { "unknown preset", { "in/a.wav" }, {}, { "IN", "--out-dir", "OUT", "--presets", "Warm Tap" }, 2, {}, "closest names: \"Warm Tape\"" },
        { "missing input", { "in/a.wav" }, {}, { "IN/none.wav", "IN/a.wav", "--out-dir", "OUT" }, 2, {}, "none.wav does not exist" },
        { "bad jobs", { "in/a.wav" }, {}, { "IN", "--out-dir", "OUT", "--jobs", "0" }, 2, {}, "jobs '0' is not a whole number from 1 to 256" },
        { "bad format", { "in/a.wav" }, {}, { "IN", "--out-dir", "OUT", "--format", "mp3" }, 2, {}, "format 'mp3' is not one of wav, flac, aiff, ogg" },
        { "output folder is a file", { "in/a.wav" }, {}, { "IN", "--out-dir", "IN/a.wav" }, 2, {}, "is a file; give a folder to --out-dir" },
        { "no audio", { "!in/notes.txt" }, {}, { "IN", "--out-dir", "OUT" }, 2, {}, "found no WAV, AIFF, FLAC or Ogg Vorbis files" },
        { "batch option without --out-dir", { "in/a.wav" }, {}, { "IN/a.wav", "OUT/a.wav", "--jobs", "2" }, 2, {},
          "--jobs works only when rendering into a folder" },
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& batchCase = cases[i];
        // Each case works in its own folder, such as case3, so no case sees another's files.
        const auto caseFolder = "case" + juce::String (i);
        // "IN/lib" in case 0 becomes the full path of case0/in/lib. The match is case-sensitive,
        // so options such as "--out-dir" pass through unchanged.
        const auto resolve = [&] (const juce::String& argument)
        {
            for (const auto* placeholder : { "IN", "OUT" })
                if (argument.startsWith (placeholder))
                    return file (caseFolder + "/" + juce::String (placeholder).toLowerCase() + argument.substring ((int) strlen (placeholder))).getFullPathName();

            return argument;
        };

        for (const auto& input : batchCase.inputs)
            writeInput (file (caseFolder), input);

        for (const auto& existing : batchCase.existing)
        {
            // "out" is the folder that OUT stands for, so these files sit where the batch writes.
            const auto target = file (caseFolder + "/out/" + existing);
            ASSERT_TRUE (target.create().wasOk() && target.replaceWithText ("keep me"));
        }

        juce::StringArray arguments;

        for (const auto& argument : batchCase.arguments)
            arguments.add (resolve (argument));

        EXPECT_EQ (run (arguments), batchCase.exitCode) << batchCase.name << ": " << err.str();
        EXPECT_NE ((out.str() + err.str()).find (batchCase.message), std::string::npos) << batchCase.name << ": " << out.str() << err.str();

        // With no --out-dir, indexOf gives -1 and the first argument stands in as the folder; that
        // case expects an empty listing.
        const auto outputFolder = juce::File (arguments[arguments.indexOf ("--out-dir") + 1]);
        const juce::StringArray expected (batchCase.outputs.data(), (int) batchCase.outputs.size());
        // Joining both lists shows the whole difference in one failure message.
        EXPECT_EQ (filesBelow (outputFolder).joinIntoString (", "), expected.joinIntoString (", ")) << batchCase.name;
    }
}

// On a terminal the bar ends at every file done before the summary replaces it; --quiet
// leaves only the summary.
TEST_F (RenderToolTest, BatchProgressShowsABarAndALinePerFileUnlessQuiet)
{
    for (const auto* name : { "in/a.wav", "in/b.wav", "in/c.wav" })
        writeInput (folder, name);

    // The same inputs are rendered twice, first with the bar and then with --quiet.
    for (const auto quiet : { false, true })
    {
        out.str ({});
        err.str ({});
        // Separate output folders, so the second run does not skip files the first one wrote.
        juce::StringArray arguments { file ("in").getFullPathName(), "--out-dir", file (quiet ? "quiet" : "loud").getFullPathName() };

        if (quiet)
            arguments.add ("--quiet");

        ASSERT_EQ (RenderTool (out, err, true).run (arguments), 0) << err.str();
        // The output ends with a newline, so the last entry is empty: loud gives three per-file
        // lines, the summary and the empty entry (5), and quiet gives the summary and the empty
        // entry (2).
        const auto lines = juce::StringArray::fromLines (out.str());
        EXPECT_EQ (lines.size(), quiet ? 2 : 5) << out.str();
        // Three files of 2000 samples at 44100 Hz make 0.136 s, printed as 0.1.
        EXPECT_TRUE (lines[lines.size() - 2].startsWith ("3 written, 0 skipped, 0 failed; 0.1 s of audio in ")) << out.str();
        const auto bar = err.str();
        // Only the last bar, showing 3/3, must report no time left.
        const auto lastBar = bar.find ("] 3/3 files, ");
        EXPECT_EQ (lastBar != std::string::npos && bar.find (" elapsed, 0:00 left", lastBar) != std::string::npos, ! quiet) << bar;
    }
}

// Each file gets a fresh processor set up as the one-file form sets it, with the preset in
// the place --presets takes among the settings.
TEST_F (RenderToolTest, BatchFilesMatchTheOneFileFormAtAnyJobCount)
{
    for (const auto* name : { "in/a.wav", "in/b.flac", "in/sub/c.wav" })
        writeInput (folder, name);

    // Each pair gives the same settings in the same order, once in the batch form and once in the
    // one-file form.
    const std::vector<std::pair<juce::StringArray, juce::StringArray>> orders {
        { { "--set", "mix=0.5", "--presets", "Fuzz Machine" }, { "--set", "mix=0.5", "--preset", "Fuzz Machine" } },
        { { "--presets", "Fuzz Machine", "--set", "mix=0.5" }, { "--preset", "Fuzz Machine", "--set", "mix=0.5" } },
    };

    for (size_t order = 0; order < orders.size(); ++order)
    {
        const auto single = file ("single" + juce::String (order));

        for (const auto* name : { "a.wav", "b.flac", "sub/c.wav" })
        {
            // Made first so the one-file render of sub/c.wav has its folder.
            ASSERT_TRUE (single.getChildFile (name).getParentDirectory().createDirectory().wasOk());
            auto arguments = orders[order].second;
            // Input and output go in front of the settings, as the one-file form expects.
            arguments.insert (0, file ("in").getChildFile (name).getFullPathName());
            arguments.insert (1, single.getChildFile (name).getFullPathName());
            arguments.addArray (juce::StringArray { "--oversampling", "2" });
            ASSERT_EQ (run (arguments), 0) << err.str();
        }

        for (const auto* jobs : { "1", "3" })
        {
            // The folder name includes both the order and the job count, so no run finds the files
            // of an earlier one and skips them.
            const auto batch = file ("batch" + juce::String (order) + "-" + jobs);
            auto arguments = orders[order].first;
            arguments.insert (0, file ("in").getFullPathName());
            arguments.addArray (juce::StringArray { "--out-dir", batch.getFullPathName(), "--oversampling", "2", "--jobs", jobs });
            ASSERT_EQ (run (arguments), 0) << err.str();

            // The batch places each file under the preset's folder, keeping its subfolder.
            for (const auto* name : { "a.wav", "b.flac", "sub/c.wav" })
                EXPECT_TRUE (batch.getChildFile ("Fuzz Machine").getChildFile (name).hasIdenticalContentTo (single.getChildFile (name)))
                    << name << " with " << jobs << " jobs, settings order " << order;
        }
    }

    // The two orders must give different audio; otherwise the comparisons above could pass without
    // the order being honoured.
    EXPECT_FALSE (file ("single0/a.wav").hasIdenticalContentTo (file ("single1/a.wav")));
}

// The tool's main thread creates and destroys every processor: a processor destroyed on a
// worker would wait out MessageThreadHold's timeout, which the tool's main never answers.
TEST_F (RenderToolTest, TheToolDestroysProcessorsWithoutWaitingForTheMessageThread)
{
    for (const auto* name : { "in/a.wav", "in/b.wav", "in/c.wav", "in/d.wav" })
        writeInput (folder, name);

    // Run as a separate process, because here the tool's own main, which runs no message loop,
    // decides the outcome.
    ToolProcess tool ({ file ("in").getFullPathName(), "--out-dir", file ("out").getFullPathName(), "--jobs", "2" });
    std::string output;
    ASSERT_EQ (tool.finish (output), 0) << output;
    // The timeout message would appear if any processor waited for the message thread.
    EXPECT_EQ (output.find (MessageThreadHold::timeoutMessage), std::string::npos) << output;
    EXPECT_NE (output.find ("4 written, 0 skipped, 0 failed"), std::string::npos) << output;
}

TEST_F (RenderToolTest, InterruptedBatchLeavesOnlyWholeFiles)
{
    // Each file is two seconds at 44.1 kHz, rendered at 8x oversampling with two jobs.
    constexpr int numFiles = 8, numSamples = 88200;
    ASSERT_TRUE (file ("in").createDirectory().wasOk());

    for (int i = 0; i < numFiles; ++i)
        writeSignal ("in/" + juce::String (i) + ".wav", testSignal (2, numSamples));

    for (const auto signal : { SIGINT, SIGTERM })
    {
        // Named by the signal number, for example out2 for SIGINT, so the two runs keep separate
        // outputs.
        const auto output = file ("out" + juce::String (signal));
        ToolProcess tool ({ file ("in").getFullPathName(), "--out-dir", output.getFullPathName(), "--jobs", "2",
                            "--preset", "Fuzz Machine", "--oversampling", "8" });
        auto line = tool.readLine();

        // rfind with position 0 tests whether the line starts with "wrote ".
        while (! line.empty() && line.rfind ("wrote ", 0) != 0)
            line = tool.readLine();

        // An empty line here means the output ended before any file was reported written.
        ASSERT_FALSE (line.empty()) << "the tool ended before writing a file";
        // The signal arrives after at least one file is finished and while others are under way.
        tool.sendSignal (signal);

        std::string rest;
        // The tool must end by the signal itself, which finish turns into 128 plus its number.
        EXPECT_EQ (tool.finish (rest), 128 + signal) << rest;
        EXPECT_NE (rest.find ("the files in progress were removed"), std::string::npos) << rest;

        const auto written = output.findChildFiles (juce::File::findFiles, true);
        EXPECT_GE (written.size(), 1) << signal;
        // Between one and seven files may remain; the files still in progress must be gone.
        EXPECT_LT (written.size(), numFiles) << signal;

        for (const auto& result : written)
        {
            // Neither a leftover temporary file nor a short file may remain: each one holds all
            // 88200 samples.
            EXPECT_FALSE (result.getFileName().contains ("_temp")) << result.getFileName();
            EXPECT_EQ (readAudio (result).getNumSamples(), numSamples) << result.getFileName();
        }
    }
}
}
}
