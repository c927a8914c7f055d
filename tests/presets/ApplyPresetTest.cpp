/*
 * Checks that applying a preset writes every parameter as one undoable step. One helper compares
 * all global and per-band parameters with a factory record after converting the record's numbers
 * through Testing::storedValue. It also requires bypass, solo and mute off and the preset name to
 * match. Another helper turns those switches on first, so each test proves that applying clears
 * them.
 */
#include "presets/ApplyPreset.h"
#include "presets/CurrentPreset.h"
#include "presets/FactoryPresets.h"
#include "processor/ParameterIDs.h"
#include "support/ParameterAccess.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    using Testing::getParameter;
    using Testing::setParameter;

    void expectParametersMatch (TarnwhelmProcessor& processor, const FactoryPreset& preset)
    {
        using namespace ParameterIDs;
        SCOPED_TRACE (preset.name.toStdString());

        const std::vector<std::pair<juce::String, float>> globals {
            { inputGain, preset.inputGain }, { outputGain, preset.outputGain }, { mix, preset.mix },
            { crossover1, preset.crossover1 }, { crossover2, preset.crossover2 },
            { crossover3, preset.crossover3 }, { tilt, preset.tilt }, { body, preset.body }, { air, preset.air } };

        for (const auto& [id, value] : globals)
            EXPECT_FLOAT_EQ (getParameter (processor, id), Testing::storedValue (processor, id, value)) << id;

        // Bypass, solo and mute are not in a preset record; applying must switch them off.
        EXPECT_EQ (getParameter (processor, bypass), 0.0f);

        for (int band = 0; band < numBands; ++band)
        {
            const auto& values = preset.bands[(size_t) band];
            EXPECT_FLOAT_EQ (getParameter (processor, bandDrive (band)), Testing::storedValue (processor, bandDrive (band), values.drive));
            // Band types are whole-number choices, so they are compared exactly rather than
            // through storedValue.
            EXPECT_EQ (getParameter (processor, bandType (band)), (float) values.type);
            EXPECT_FLOAT_EQ (getParameter (processor, bandOutput (band)), Testing::storedValue (processor, bandOutput (band), values.output));
            EXPECT_FLOAT_EQ (getParameter (processor, bandFeedback (band)), Testing::storedValue (processor, bandFeedback (band), values.feedback));
            EXPECT_EQ (getParameter (processor, bandSolo (band)), 0.0f);
            EXPECT_EQ (getParameter (processor, bandMute (band)), 0.0f);
        }

        EXPECT_EQ (getCurrentPresetName (processor.parameters), preset.name);
    }

    void switchEverythingOn (TarnwhelmProcessor& processor)
    {
        setParameter (processor, ParameterIDs::bypass, 1.0f);
        setParameter (processor, ParameterIDs::bandSolo (2), 1.0f);

        for (int band = 0; band < ParameterIDs::numBands; ++band)
            setParameter (processor, ParameterIDs::bandMute (band), 1.0f);
    }
}

TEST (PresetApply, EveryFactoryRecordSetsAllParametersAndClearsSwitches)
{
    TarnwhelmProcessor processor;

    for (const auto& preset : getFactoryPresets())
    {
        switchEverythingOn (processor);
        applyPreset (processor.parameters, preset);
        expectParametersMatch (processor, preset);
    }
}

TEST (PresetApply, ValuesOutsideTheRangesAreClampedAndSnapped)
{
    TarnwhelmProcessor processor;
    auto preset = createInitPreset();
    preset.name = "Extreme";
    // The checks below show each value clamped to its parameter's limit, such as input gain 100 to
    // 24, crossover 5 to 20 and band type 9 to 5, while mix 0.333 snaps to 0.33.
    preset.inputGain = 100.0f;
    preset.mix = 0.333f;
    preset.crossover1 = 5.0f;
    // Band 1 values in the order drive, type, output, feedback.
    preset.bands[1] = { -1.0f, 9, -60.0f, 2.0f };

    applyPreset (processor.parameters, preset);

    using namespace ParameterIDs;
    EXPECT_FLOAT_EQ (getParameter (processor, inputGain), 24.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, mix), 0.33f);
    EXPECT_FLOAT_EQ (getParameter (processor, crossover1), 20.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, bandDrive (1)), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, bandType (1)), 5.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, bandOutput (1)), -24.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, bandFeedback (1)), 1.0f);
}

TEST (PresetApply, OneUndoRevertsTheWholePresetAndItsName)
{
    TarnwhelmProcessor processor;
    auto& undoManager = processor.undoManager;
    // Set with no undo manager, so the rename is not itself an undo step; undoing the preset must
    // bring this name back.
    setCurrentPresetName (processor.parameters, "Earlier", nullptr);
    undoManager.beginNewTransaction();
    switchEverythingOn (processor);
    setParameter (processor, ParameterIDs::bandDrive (3), 0.77f);
    const auto before = Testing::snapshotParameters (processor);

    // The edits above are still pending in the parameters; applying must record them first.
    applyPreset (processor.parameters, getFactoryPresets()[0]);
    // Factory preset 0 is Warm Tape, and the single transaction is named after it.
    EXPECT_EQ (undoManager.getUndoDescription(), "Load preset: Warm Tape");

    ASSERT_TRUE (undoManager.undo());
    // The snapshot includes the pending edits and switches, so one undo must restore them along
    // with everything the preset changed.
    EXPECT_EQ (Testing::snapshotParameters (processor), before);
    EXPECT_EQ (getCurrentPresetName (processor.parameters), "Earlier");

    ASSERT_TRUE (undoManager.redo());
    expectParametersMatch (processor, getFactoryPresets()[0]);
}

TEST (PresetApply, LaterEditsFormTheirOwnUndoStep)
{
    TarnwhelmProcessor processor;
    applyPreset (processor.parameters, getFactoryPresets()[0]);
    setParameter (processor, ParameterIDs::mix, 0.25f);
    // copyState pushes the pending mix change into the state, so it is recorded as its own step
    // after the preset; one undo then removes only that edit.
    processor.parameters.copyState();

    ASSERT_TRUE (processor.undoManager.undo());
    expectParametersMatch (processor, getFactoryPresets()[0]);
}
}
