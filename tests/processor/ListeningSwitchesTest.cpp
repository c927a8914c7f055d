/*
 * Tests two listening switches kept outside the parameter list: auto gain and delta. Auto gain is
 * read from a stored value by readAutoGain and written to the host state only while on. It
 * survives presets and init but is not carried by preset files, and switching it notifies the host
 * of a non-parameter change without an undo step. Delta starts off, is saved neither in the host
 * state nor in preset files, sends no state notification, and survives a restore.
 * HostDisplayWatcher counts host notifications, while saveState and restoreStateXml wrap the state
 * calls.
 */
#include "presets/ApplyPreset.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "processor/AutoGainSetting.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/StateBlocks.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
using Testing::HostDisplayWatcher;
using Testing::restoreStateXml;
using Testing::saveState;

TEST (AutoGainSetting, OnlyOneAndZeroAreRead)
{
    // An empty var reads as off. 1, "1", " 1 " and true read as on, so surrounding spaces are
    // trimmed. 0 and "0" read as off. Anything else gives no value, which a restore treats as
    // keeping the current setting.
    const std::vector<std::pair<juce::var, std::optional<bool>>> cases {
        { juce::var(), false }, { 1, true }, { "1", true }, { " 1 ", true }, { 0, false }, { "0", false },
        { true, true }, { 2, std::nullopt }, { "yes", std::nullopt }, { "", std::nullopt }, { "01", std::nullopt },
    };

    for (const auto& [stored, expected] : cases)
        EXPECT_EQ (readAutoGain (stored), expected) << stored.toString();
}

TEST (AutoGainSetting, SwitchingItTellsTheHostWithoutAnUndoStep)
{
    TarnwhelmProcessor processor;
    HostDisplayWatcher watcher;
    processor.addListener (&watcher);
    // Clearing the history means the later canUndo check reflects only the auto gain changes.
    processor.undoManager.clearUndoHistory();

    processor.setAutoGain (true);
    EXPECT_TRUE (processor.isAutoGainOn());
    EXPECT_EQ (watcher.nonParameterStateChanges, 1);

    // Setting the value it already has sends nothing, so the count reaches 2 only through the
    // switch to off.
    processor.setAutoGain (true);
    processor.setAutoGain (false);
    EXPECT_FALSE (processor.isAutoGainOn());
    EXPECT_EQ (watcher.nonParameterStateChanges, 2);
    EXPECT_EQ (watcher.latencyChanges, 0);
    EXPECT_FALSE (processor.undoManager.canUndo());
    processor.removeListener (&watcher);
}

// Off leaves no trace, so a project saved with it off is what it was before the switch existed.
TEST (AutoGainSetting, RoundTripsThroughTheHostStateAndOldBlocksLoadAsOff)
{
    TarnwhelmProcessor untouched, saved, restored;
    saved.setAutoGain (true);
    const auto block = saveState (saved);
    // On is stored as the attribute value "1".
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())->getStringAttribute (autoGainProperty), "1");
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (restored.isAutoGainOn());

    saved.setAutoGain (false);
    // Once off again, the saved block is byte-identical to that of a processor never switched.
    EXPECT_EQ (saveState (saved), saveState (untouched));

    // A block without the attribute turns auto gain off.
    restoreStateXml (restored, "<Parameters><PARAM id=\"mix\" value=\"0.5\"/></Parameters>");
    EXPECT_FALSE (restored.isAutoGainOn());

    // An unusable value keeps the current setting, as unusable parameter values do.
    restored.setAutoGain (true);
    restoreStateXml (restored, "<Parameters autoGain=\"yes\"/>");
    EXPECT_TRUE (restored.isAutoGainOn());
}

TEST (AutoGainSetting, PresetsAndInitKeepItAndPresetFilesDoNotCarryIt)
{
    TarnwhelmProcessor processor;
    processor.setAutoGain (true);

    applyPreset (processor.parameters, getFactoryPresets().back());
    applyPreset (processor.parameters, createInitPreset());
    EXPECT_TRUE (processor.isAutoGainOn());

    PresetManager presets (processor);
    const auto presetXml = presets.createPresetXml();
    ASSERT_NE (presetXml->getFirstChildElement(), nullptr);
    EXPECT_FALSE (presetXml->getFirstChildElement()->hasAttribute (autoGainProperty.toString()));

    // Restoring a preset's parameter element, which has no auto gain attribute, leaves the switch
    // on.
    processor.restoreParameterTree (*presetXml->getFirstChildElement());
    EXPECT_TRUE (processor.isAutoGainOn());

    processor.setAutoGain (false);
    auto* withSwitchOn = presetXml->getFirstChildElement();
    // Even when the attribute is added to the element, restoreParameterTree ignores it and the
    // switch stays off.
    withSwitchOn->setAttribute (autoGainProperty, 1);
    processor.restoreParameterTree (*withSwitchOn);
    EXPECT_FALSE (processor.isAutoGainOn());
}

// A monitoring switch: neither the host's state nor a preset file holds it, and a restore
// leaves it as it is.
TEST (DeltaSwitch, IsOffOnCreationAndNeverSaved)
{
    TarnwhelmProcessor processor, untouched;
    EXPECT_FALSE (processor.isDeltaOn());
    HostDisplayWatcher watcher;
    processor.addListener (&watcher);

    processor.setDelta (true);
    EXPECT_TRUE (processor.isDeltaOn());
    EXPECT_EQ (watcher.nonParameterStateChanges, 0);
    // With delta on, the saved block still matches that of a processor with delta off.
    EXPECT_EQ (saveState (processor), saveState (untouched));

    PresetManager presets (processor), untouchedPresets (untouched);
    EXPECT_TRUE (presets.createPresetXml()->isEquivalentTo (untouchedPresets.createPresetXml().get(), false));

    const auto block = saveState (untouched);
    // Restoring a block saved with delta off leaves delta on.
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (processor.isDeltaOn());
    processor.removeListener (&watcher);
}
}
