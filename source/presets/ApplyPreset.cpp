#include "presets/ApplyPreset.h"

#include "presets/CurrentPreset.h"
#include "processor/HostGesture.h"
#include "processor/ParameterIDs.h"

namespace Tarnwhelm
{
namespace
{
    // The parameter's own conversion clamps into range and snaps to its step (or choice index).
    void setValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        if (auto* parameter = tree.getParameter (id))
            setAsHostGesture (*parameter, parameter->convertTo0to1 (value));
    }

    void switchOff (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        if (auto* parameter = tree.getParameter (id))
            setAsHostGesture (*parameter, 0.0f);
    }

    void setBand (juce::AudioProcessorValueTreeState& tree, int band, const PresetBand& values)
    {
        using namespace ParameterIDs;
        setValue (tree, bandDrive (band), values.drive);
        setValue (tree, bandType (band), (float) values.type);
        setValue (tree, bandOutput (band), values.output);
        setValue (tree, bandFeedback (band), values.feedback);
        switchOff (tree, bandSolo (band));
        switchOff (tree, bandMute (band));
    }

    void setParameters (juce::AudioProcessorValueTreeState& tree, const FactoryPreset& preset)
    {
        using namespace ParameterIDs;
        setValue (tree, inputGain, preset.inputGain);
        setValue (tree, outputGain, preset.outputGain);
        setValue (tree, mix, preset.mix);
        switchOff (tree, bypass);
        setValue (tree, crossover1, preset.crossover1);
        setValue (tree, crossover2, preset.crossover2);
        setValue (tree, crossover3, preset.crossover3);

        for (int band = 0; band < numBands; ++band)
            setBand (tree, band, preset.bands[(size_t) band]);

        setValue (tree, tilt, preset.tilt);
        setValue (tree, body, preset.body);
        setValue (tree, air, preset.air);
    }

    // Writes pending parameter values into the tree, where the undo manager records them.
    void flushPendingValues (juce::AudioProcessorValueTreeState& tree)
    {
        tree.copyState();
    }
}

void applyPreset (juce::AudioProcessorValueTreeState& parameterTree, const FactoryPreset& preset)
{
    auto* undoManager = parameterTree.undoManager;

    // Earlier edits must be recorded before the preset's transaction opens.
    flushPendingValues (parameterTree);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("Load preset: " + preset.name);

    setParameters (parameterTree, preset);
    setCurrentPresetName (parameterTree, preset.name, undoManager);

    // The new values must reach the tree while the preset's transaction is still open.
    flushPendingValues (parameterTree);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
}
}
