/*
 * Tests the oversampling choice, which lives outside the parameter list like auto gain. It covers
 * the display names, the reading of stored factors, and latency and host notifications on change
 * without an undo step. It also checks round trips through the host state, where a missing value
 * means Off, and that presets, init and preset files neither carry nor change the choice.
 */
#include "presets/ApplyPreset.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "processor/OversamplingSetting.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/StateBlocks.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
using Testing::HostDisplayWatcher;
using Testing::restoreStateXml;
using Testing::saveState;

TEST (OversamplingSetting, ChoicesAreNamedAndOnlyTheirFactorsAreRead)
{
    EXPECT_EQ (oversamplingChoiceName (1), "Off");
    EXPECT_EQ (oversamplingChoiceName (8), "8x");

    // An empty var reads as 1, so older blocks load as Off. Numbers and numeric strings are
    // accepted only for 1, 2, 4 and 8, while 3, 16, -2, "2x" and "" give no value.
    const std::vector<std::pair<juce::var, std::optional<int>>> cases {
        { juce::var(), 1 }, { 1, 1 }, { 2, 2 }, { "4", 4 }, { 8, 8 },
        { 3, std::nullopt }, { 16, std::nullopt }, { -2, std::nullopt }, { "2x", std::nullopt }, { "", std::nullopt },
    };

    for (const auto& [stored, expected] : cases)
        EXPECT_EQ (readOversamplingFactor (stored), expected) << stored.toString();
}

// Not an undo step, but the host hears that the state and the latency changed.
TEST (OversamplingSetting, ChangingItMovesTheLatencyAndTellsTheHostWithoutAnUndoStep)
{
    TarnwhelmProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    HostDisplayWatcher watcher;
    processor.addListener (&watcher);
    processor.undoManager.clearUndoHistory();

    processor.setOversampling (4);
    // 5 is not a valid factor, so the choice stays at 4 and the latency stays at 4x.
    processor.setOversampling (5);

    EXPECT_EQ (processor.getOversampling(), 4);
    EXPECT_EQ (processor.getLatencySamples(), Oversampler::latencyFor (4));
    // At least one notification is required, since a single change may notify more than once.
    EXPECT_GE (watcher.nonParameterStateChanges, 1);
    EXPECT_GE (watcher.latencyChanges, 1);
    EXPECT_FALSE (processor.undoManager.canUndo());
    processor.removeListener (&watcher);
}

TEST (OversamplingSetting, RoundTripsThroughTheHostStateAndOldBlocksLoadAsOff)
{
    TarnwhelmProcessor saved, restored;
    saved.setOversampling (8);
    const auto block = saveState (saved);
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getOversampling(), 8);
    EXPECT_EQ (restored.getLatencySamples(), Oversampler::latencyFor (8));

    // With no oversampling attribute the choice falls back to 1, with zero latency.
    restoreStateXml (restored, "<Parameters><PARAM id=\"mix\" value=\"0.5\"/></Parameters>");
    EXPECT_EQ (restored.getOversampling(), 1);
    EXPECT_EQ (restored.getLatencySamples(), 0);

    // An unusable value keeps the current choice, as unusable parameter values do.
    restored.setOversampling (2);
    // 3 cannot be used, so the choice set just before, 2, is kept.
    restoreStateXml (restored, "<Parameters oversampling=\"3\"/>");
    EXPECT_EQ (restored.getOversampling(), 2);
}

TEST (OversamplingSetting, PresetsAndInitKeepItAndPresetFilesDoNotCarryIt)
{
    TarnwhelmProcessor processor;
    processor.setOversampling (4);

    applyPreset (processor.parameters, getFactoryPresets().front());
    applyPreset (processor.parameters, createInitPreset());
    EXPECT_EQ (processor.getOversampling(), 4);

    PresetManager presets (processor);
    const auto presetXml = presets.createPresetXml();
    ASSERT_NE (presetXml->getFirstChildElement(), nullptr);
    EXPECT_FALSE (presetXml->getFirstChildElement()->hasAttribute (oversamplingProperty.toString()));

    processor.setOversampling (2);
    // The preset element was made while 4 was chosen but carries no oversampling attribute, so
    // restoring it keeps the choice of 2.
    processor.restoreParameterTree (*presetXml->getFirstChildElement());
    EXPECT_EQ (processor.getOversampling(), 2);
}
}
