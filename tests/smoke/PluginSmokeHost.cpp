// A console host that loads a built Tarnwhelm VST3 the way a DAW does, checks what the host sees,
// renders three seconds of audio with fixed settings and opens the editor. The same program is
// built for Linux and for Windows: the Linux run writes its rendered audio as the reference, the
// Windows run (under Wine) must reproduce it.
//
//     tarnwhelm_smoke_host [--editor] PLUGIN OUTPUT [REFERENCE]
//
// PLUGIN is the .vst3 bundle on Linux, the DLL inside the bundle on Windows. OUTPUT receives the
// rendered audio as raw 32-bit floats, channel after channel. With REFERENCE, the output must
// match that file within 1e-5. With --editor, the editor is opened in a window and closed again
// (this needs a display; on Linux JUCE also needs a window manager). Returns 0 when every check
// passes.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int samplesPerPass = 72000;
constexpr float tolerance = 1.0e-5f;

int failures = 0;

void check (bool condition, const juce::String& what)
{
    std::cout << (condition ? "ok      " : "FAILED  ") << what << std::endl;
    failures += condition ? 0 : 1;
}

struct ExpectedParameter
{
    juce::String name;
    juce::String defaultText;
};

std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> expected {
        { "Input Gain", "0.0 dB" }, { "Output Gain", "0.0 dB" }, { "Mix", "100%" }, { "Bypass", "Off" },
        { "Crossover 1", "200 Hz" }, { "Crossover 2", "1000 Hz" }, { "Crossover 3", "5.0 kHz" } };

    for (int band = 1; band <= 4; ++band)
        for (auto [suffix, text] : { std::pair { " Drive", "0%" }, { " Type", "Tape" }, { " Output", "0.0 dB" },
                                     { " Feedback", "0%" }, { " Solo", "Off" }, { " Mute", "Off" } })
            expected.push_back ({ "Band " + juce::String (band) + suffix, text });

    expected.push_back ({ "Tilt", "0%" });
    expected.push_back ({ "Body", "50%" });
    expected.push_back ({ "Air", "50%" });
    return expected;
}

using Settings = std::vector<std::pair<int, float>>;

// Two passes of 1.5 s, each from a freshly prepared engine, as normalised parameter values. Both
// take +6 dB in, -3 dB out, 80% mix, moved crossovers, and drive every band with some feedback.
// The first uses the Tape and Tube curves with the tone section neutral; the second the other four
// curves with tilt, body and air. Tape and Tube call tanh and exp, whose last bit can differ between
// glibc and the Windows runtime, and the tone section's single-precision low-frequency filters turn
// any such difference into roundoff noise of about 3e-5; split this way, the platforms agree within
// 1e-5 (the first pass within about 1e-6, the second exactly).
const Settings globalSettings { { 0, 0.625f }, { 1, 0.4375f }, { 2, 0.8f }, { 4, 0.55f }, { 5, 0.3f }, { 6, 0.6f } };
const Settings passSettings[] {
    { { 7, 0.6f }, { 8, 0.0f }, { 10, 0.3f }, { 13, 0.7f }, { 14, 0.2f }, { 16, 0.2f },
      { 19, 0.5f }, { 20, 0.0f }, { 21, 0.45f }, { 25, 0.8f }, { 26, 0.2f }, { 28, 0.4f },
      { 31, 0.5f }, { 32, 0.5f }, { 33, 0.5f } },
    { { 7, 0.6f }, { 8, 0.4f }, { 10, 0.3f }, { 13, 0.7f }, { 14, 0.6f }, { 16, 0.2f },
      { 19, 0.5f }, { 20, 0.8f }, { 21, 0.45f }, { 25, 0.8f }, { 26, 1.0f }, { 28, 0.4f },
      { 31, 0.65f }, { 32, 0.7f }, { 33, 0.3f } } };
constexpr int numPasses = (int) std::size (passSettings);
constexpr int numSamples = numPasses * samplesPerPass;

// Two tones and noise, from basic arithmetic only so that both platforms feed identical samples.
juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> input (numChannels, samplesPerPass);
    const double pi = 3.14159265358979323846;
    const double steps[] { 2.0 * pi * 110.0 / sampleRate, 2.0 * pi * 2750.0 / sampleRate };
    // Second-order Taylor rotation, renormalised each sample: deterministic and close to sin/cos.
    double re[] { 1.0, 1.0 }, im[] { 0.0, 0.0 };
    std::uint32_t noise = 12345;

    for (int i = 0; i < samplesPerPass; ++i)
    {
        for (int t = 0; t < 2; ++t)
        {
            const double c = 1.0 - 0.5 * steps[t] * steps[t], s = steps[t];
            const double r = re[t] * c - im[t] * s, m = re[t] * s + im[t] * c;
            const double scale = 1.0 / std::sqrt (r * r + m * m);
            re[t] = r * scale;
            im[t] = m * scale;
        }

        noise = noise * 1664525u + 1013904223u;
        const double white = (double) (noise >> 8) / (double) (1u << 24) - 0.5;
        const double envelope = (i % 24000) < 12000 ? 0.6 : 0.2;
        input.setSample (0, i, (float) (envelope * (0.7 * im[0] + 0.2 * im[1]) + 0.1 * white));
        input.setSample (1, i, (float) (envelope * (0.5 * im[0] + 0.3 * re[1]) - 0.1 * white));
    }

    return input;
}

void apply (juce::AudioPluginInstance& instance, const Settings& settings)
{
    for (auto [index, value] : settings)
        instance.getParameters()[index]->setValueNotifyingHost (value);
}

// Renders the input once per pass, each from a freshly prepared engine, one pass after the other.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> output (numChannels, numSamples);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int pass = 0; pass < numPasses; ++pass)
    {
        apply (instance, passSettings[pass]);
        instance.prepareToPlay (sampleRate, blockSize);
        for (int start = 0; start < samplesPerPass; start += blockSize)
        {
            const auto length = std::min (blockSize, samplesPerPass - start);
            block.setSize (numChannels, length, false, false, true);
            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, input, channel, start, length);

            instance.processBlock (block, midi);

            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom (channel, pass * samplesPerPass + start, block, channel, 0, length);
        }
        instance.releaseResources();
    }
    return output;
}

void checkIdentity (const juce::PluginDescription& description, juce::AudioPluginInstance& instance)
{
    check (description.name == "Tarnwhelm", "name is Tarnwhelm (" + description.name + ")");
    check (description.manufacturerName == "Tarnwhelm", "vendor is Tarnwhelm (" + description.manufacturerName + ")");
    check (description.version == "1.0.5", "version is 1.0.5 (" + description.version + ")");
    check (! description.isInstrument, "is an effect");
    check (description.numInputChannels == 2 && description.numOutputChannels == 2, "stereo in and out");
    check (instance.hasEditor(), "has an editor");
}

void checkParameters (juce::AudioPluginInstance& instance)
{
    // The VST3 wrapper appends its own host bypass after the plug-in's 34 parameters.
    const auto& parameters = instance.getParameters();
    check (parameters.size() == 35, "34 parameters and the host bypass (" + juce::String (parameters.size()) + ")");

    const auto expected = expectedParameters();
    for (int i = 0; i < (int) expected.size() && i < parameters.size(); ++i)
    {
        const auto name = parameters[i]->getName (64);
        const auto text = parameters[i]->getText (parameters[i]->getValue(), 64);
        check (name == expected[(size_t) i].name && text == expected[(size_t) i].defaultText,
               "parameter " + juce::String (i) + ": " + name + " = " + text);
    }
}

void checkStateRoundTrip (juce::AudioPluginInstance& instance, const Settings& settings)
{
    apply (instance, settings);
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);

    for (auto* parameter : instance.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    instance.setStateInformation (saved.getData(), (int) saved.getSize());

    auto restored = true;
    for (auto [index, value] : settings)
        restored = restored && std::abs (instance.getParameters()[index]->getValue() - value) < 1.0e-4f;
    check (restored, "state restores every setting");

    juce::MemoryBlock savedAgain;
    instance.getStateInformation (savedAgain);
    check (saved == savedAgain, "state saved after a restore is the same block");
}

bool writeRaw (const juce::AudioBuffer<float>& buffer, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    for (int channel = 0; channel < buffer.getNumChannels() && stream.openedOk(); ++channel)
        stream.write (buffer.getReadPointer (channel), sizeof (float) * (size_t) buffer.getNumSamples());
    return stream.openedOk() && stream.getStatus().wasOk();
}

void checkOutput (const juce::AudioBuffer<float>& output, const juce::File& referenceFile)
{
    auto finite = true;
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            finite = finite && std::isfinite (output.getSample (channel, i));
    check (finite, "output is finite");
    check (output.getMagnitude (0, numSamples) > 0.05f, "output is not silent");

    if (referenceFile == juce::File())
        return;

    juce::MemoryBlock reference;
    const auto expectedSize = sizeof (float) * (size_t) (numChannels * numSamples);
    check (referenceFile.loadFileAsData (reference) && reference.getSize() == expectedSize,
           "reference " + referenceFile.getFullPathName() + " holds the same number of samples");
    if (reference.getSize() != expectedSize)
        return;

    auto* referenceSamples = static_cast<const float*> (reference.getData());
    float largest = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            largest = std::max (largest, std::abs (output.getSample (channel, i) - referenceSamples[channel * numSamples + i]));
    check (largest <= tolerance, "output matches the reference (largest difference " + juce::String (largest, 9) + ")");
}

void checkEditor (juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    check (editor != nullptr, "editor opens");
    if (editor == nullptr)
        return;

    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    check (editor->isShowing() && editor->getWidth() > 0 && editor->getHeight() > 0,
           "editor shows at " + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    check (instance.getActiveEditor() == nullptr, "editor closes");
}

int run (const juce::File& plugin, const juce::File& outputFile, const juce::File& referenceFile, bool openEditor)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, plugin.getFullPathName());
    check (descriptions.size() == 1, "one plug-in in " + plugin.getFullPathName());
    if (descriptions.isEmpty())
        return 1;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    check (instance != nullptr, "instance created " + error);
    if (instance == nullptr)
        return 1;

    checkIdentity (*descriptions[0], *instance);
    checkParameters (*instance);
    apply (*instance, globalSettings);
    checkStateRoundTrip (*instance, passSettings[numPasses - 1]);

    const auto output = render (*instance, makeInput());
    check (writeRaw (output, outputFile), "output written to " + outputFile.getFullPathName());
    checkOutput (output, referenceFile);

    if (openEditor)
        checkEditor (*instance);
    instance.reset();

    std::cout << (failures == 0 ? "all checks passed" : juce::String (failures) + " checks failed") << std::endl;
    return failures == 0 ? 0 : 1;
}
}

int main (int argc, char** argv)
{
    juce::StringArray arguments (argv + 1, argc - 1);
    const auto openEditor = arguments.contains ("--editor");
    arguments.removeString ("--editor");
    if (arguments.size() != 2 && arguments.size() != 3)
    {
        std::cerr << "usage: tarnwhelm_smoke_host [--editor] PLUGIN OUTPUT [REFERENCE]" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto file = [] (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };
    return run (file (arguments[0]), file (arguments[1]), arguments.size() == 3 ? file (arguments[2]) : juce::File(), openEditor);
}
