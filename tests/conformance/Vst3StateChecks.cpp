/*
 * Checks how the hosted VST3 saves and restores its state. Saving right after a restore must
 * reproduce the same bytes, and each factory preset must restore its values and name. A state
 * moved into a fresh instance must give identical audio. Saves and restores on the calling thread
 * must keep working while audio runs and another thread automates. Helpers unwrap the host's state
 * to the effect's binary XML to read preset names, stored values and solo flags; every instance is
 * made at 48 kHz with blocks of 512 through createInstance, which counts it in the report.
 */
#include "Vst3StateChecks.h"

#include "BackgroundAudio.h"
#include "BlockProcessing.h"
#include "FactoryPresetStates.h"
#include "RandomAutomation.h"
#include "TestSignal.h"

#include "processor/ParameterIDs.h"

#include <thread>

namespace Tarnwhelm::Conformance
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int roundTrips = 100;
constexpr int concurrentRoundTrips = 200;

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Index of the first parameter whose value differs from the expected one, or -1.
int findDifferentParameter (juce::AudioProcessor& processor, const std::vector<float>& expected)
{
    // Compares normalised values with a tolerance of 1e-6 over the first
    // RandomAutomation::numParameters parameters.
    for (int index = 0; index < RandomAutomation::numParameters; ++index)
        if (std::abs (processor.getParameters()[index]->getValue() - expected[(size_t) index]) > 1.0e-6f)
            return index;

    return -1;
}

std::unique_ptr<juce::XmlElement> effectXmlIn (const juce::MemoryBlock& hostedState)
{
    const auto effectState = unwrapHostedVst3State (hostedState);
    // Null when the unwrapped block does not parse as binary XML.
    return juce::AudioProcessor::getXmlFromBinary (effectState.getData(), (int) effectState.getSize());
}

juce::String presetNameIn (const juce::MemoryBlock& hostedState)
{
    // Empty when the state cannot be read or carries no currentPreset attribute.
    if (const auto xml = effectXmlIn (hostedState))
        return xml->getStringAttribute ("currentPreset");

    return {};
}

// "id before -> after" for each parameter whose stored value differs between two states.
juce::StringArray describeChangedValues (const juce::MemoryBlock& before, const juce::MemoryBlock& after)
{
    const auto first = effectXmlIn (before), second = effectXmlIn (after);
    juce::StringArray changes;

    if (first == nullptr || second == nullptr)
        return { "unreadable state" };

    // Only parameters in the first state are walked, so one that appears only in the second is not
    // reported; one absent from the second reads as "missing".
    for (auto* param : first->getChildIterator())
    {
        const auto id = param->getStringAttribute ("id");
        const auto* other = second->getChildByAttribute ("id", id);
        const auto otherValue = other != nullptr ? other->getStringAttribute ("value") : juce::String ("missing");

        if (otherValue != param->getStringAttribute ("value"))
            changes.add (id + " " + param->getStringAttribute ("value") + " -> " + otherValue);
    }

    return changes;
}

int countSolosOn (const juce::MemoryBlock& hostedState)
{
    const auto xml = effectXmlIn (hostedState);
    int soloed = 0;

    if (xml != nullptr)
        for (int band = 0; band < ParameterIDs::numBands; ++band)
            if (auto* param = xml->getChildByAttribute ("id", ParameterIDs::bandSolo (band)))
                soloed += param->getDoubleAttribute ("value") > 0.5 ? 1 : 0;

    return soloed;
}

// Saves once the effect's exclusive-solo rule has acted on the message thread, as it will have
// in a host by the time the user saves; on a busy machine that can take more than one turn.
juce::MemoryBlock saveSettledState (juce::AudioProcessor& processor)
{
    auto saved = saveState (processor);

    // Up to 200 turns of 10 ms, about two seconds, while the saved state still has more than one
    // band soloed.
    for (int attempt = 0; attempt < 200 && countSolosOn (saved) > 1; ++attempt)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        saved = saveState (processor);
    }

    return saved;
}

// Processes the same signal through the instance and returns everything it put out.
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, int numBlocks)
{
    // Releasing and re-preparing resets the instance, so two instances rendered this way start
    // from the same point and get the same seeded signal.
    processor.releaseResources();
    processor.prepareToPlay (sampleRate, blockSize);
    TestSignal signal (sampleRate, 5);
    juce::AudioBuffer<float> block (2, blockSize), output (2, numBlocks * blockSize);

    for (int i = 0; i < numBlocks; ++i)
    {
        signal.fill (block, blockSize);
        processSamples (processor, block, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, i * blockSize, block, channel, 0, blockSize);
    }

    return output;
}
}

Vst3StateChecks::Vst3StateChecks (Vst3Host& vst3Host, CheckReport& checkReport)
    : host (vst3Host), report (checkReport)
{
}

void Vst3StateChecks::run()
{
    checkSaveAfterRestore();
    checkFactoryPresetStates();
    checkFreshInstanceSoundsTheSame();
    checkConcurrentStateAndParameters();
}

std::unique_ptr<juce::AudioPluginInstance> Vst3StateChecks::createInstance()
{
    auto instance = host.createInstance (sampleRate, blockSize);

    if (instance != nullptr)
        report.addInstances (1);

    return instance;
}

void Vst3StateChecks::checkSaveAfterRestore()
{
    auto instance = createInstance();

    if (instance == nullptr)
        return;

    RandomAutomation automation (21);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int differing = 0;
    juce::StringArray changes;

    // Each round processes 64 samples of silence after automating, saves once the solo rule has
    // settled, restores, and saves again at once; the two byte blocks must match.
    for (int i = 0; i < roundTrips; ++i)
    {
        report.addAutomationEvents (automation.automate (*instance));
        buffer.clear();
        processSamples (*instance, buffer, 64);
        report.addBlocks (1);
        const auto saved = saveSettledState (*instance);
        restoreState (*instance, saved);
        const auto resaved = saveState (*instance);

        if (resaved != saved)
        {
            ++differing;
            // Collects per-parameter differences for the failure detail.
            changes.addArray (describeChangedValues (saved, resaved));
        }

        report.addStateRoundTrips (1);
    }

    report.check ("vst3: save right after restore gives identical bytes (" + juce::String (roundTrips) + " settings)",
                  differing == 0, juce::String (differing) + " differ (" + changes.joinIntoString (", ") + ")");
}

void Vst3StateChecks::checkFactoryPresetStates()
{
    auto instance = createInstance();

    if (instance == nullptr)
        return;

    const auto states = createFactoryPresetStates();
    juce::StringArray failures;

    for (const auto& state : states)
    {
        restoreState (*instance, wrapAsHostedVst3State (state.block));
        report.addStateRoundTrips (1);
        // A parameter index of -1 in a failure means the values matched and only the name
        // differed.
        const auto different = findDifferentParameter (*instance, state.values);
        const auto name = presetNameIn (saveState (*instance));

        if (different >= 0 || name != state.name)
            failures.add (state.name + " (parameter " + juce::String (different) + ", name \"" + name + "\")");
    }

    // Fails unless exactly 58 preset states exist, so a preset added or lost shows up here.
    report.check ("vst3: state of each of the " + juce::String ((int) states.size()) + " factory presets restores",
                  states.size() == 58 && failures.isEmpty(), failures.joinIntoString (", "));
}

void Vst3StateChecks::checkFreshInstanceSoundsTheSame()
{
    auto original = createInstance();
    auto fresh = createInstance();

    if (original == nullptr || fresh == nullptr)
        return;

    RandomAutomation automation (33);
    report.addAutomationEvents (automation.automate (*original));
    // Index 3, which the bypass checks treat as the effect's Bypass, is set to 0 after automation
    // so the comparison does not run with the effect bypassed.
    original->getParameters()[3]->setValue (0.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    // The original processes one block before its state is copied, so the fresh instance must
    // match an instance that has already run.
    processSamples (*original, buffer, blockSize);

    restoreState (*fresh, saveState (*original));
    report.addStateRoundTrips (1);
    // render re-prepares both and feeds each the same 200 blocks, and the outputs must match per
    // areIdentical.
    const auto same = areIdentical (render (*original, 200), render (*fresh, 200));
    // 401 blocks: the single block above plus 200 for each render.
    report.addBlocks (401);
    report.check ("vst3: state restored into a fresh instance gives identical audio", same);
}

void Vst3StateChecks::checkConcurrentStateAndParameters()
{
    auto instance = createInstance();

    if (instance == nullptr)
        return;

    // Audio runs through BackgroundAudio from here until audio.stop().
    BackgroundAudio audio (*instance, sampleRate, blockSize, report);
    std::atomic<bool> hostRunning { true };
    std::atomic<juce::int64> hostEvents { 0 };
    // A second thread acts as the host, automating every 200 µs until hostRunning is cleared.
    std::thread hostThread ([&]
    {
        RandomAutomation automation (44);

        while (hostRunning)
        {
            hostEvents += automation.automate (*instance);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    RandomAutomation gui (55);
    int differing = 0;

    // Meanwhile this thread automates, saves and restores; a round counts as differing only when
    // the save came back empty.
    for (int i = 0; i < concurrentRoundTrips; ++i)
    {
        report.addAutomationEvents (gui.automate (*instance));
        const auto saved = saveState (*instance);
        restoreState (*instance, saved);
        differing += saved.getSize() > 0 ? 0 : 1;
        report.addStateRoundTrips (1);
    }

    // The automation thread is joined before audio stops and before hostEvents is read, so its
    // count is final.
    hostRunning = false;
    hostThread.join();
    audio.stop();
    report.addAutomationEvents (hostEvents);
    // Also requires that audio actually produced blocks during the run.
    report.check ("vst3: state saved and restored on the message thread while audio runs and a host thread automates",
                  differing == 0 && audio.getProblem().isEmpty() && audio.getBlocks() > 0,
                  audio.getProblem() + " (" + juce::String (audio.getBlocks()) + " audio blocks)");
}
}
