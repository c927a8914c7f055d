/*
 * Tests the preset menu and how it moves between presets. It covers how factory presets and user
 * preset files are ordered and numbered, and how next and previous wrap. It also covers how
 * choosing, saving, loading and init change the parameters, the current preset name, the shown
 * selection and the undo history. Each test gets a fresh fixture whose temporary presets root
 * redirects the presets folder, so the files written there are what refreshUserPresets lists.
 * Factory items use ids from 1 up, with the preset at index id - 1, user files use ids from 10000
 * up in list order, and id 0 means nothing is selected.
 */
#include "presets/ApplyPreset.h"
#include "presets/CurrentPreset.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetNavigator.h"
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

    // Ids of the first and last factory presets in menu order, which groups by category rather
    // than by id; the wrap cases rely on these two ends.
    constexpr int drumBusPunch = 14;
    constexpr int parallelFeedback = 58;

    class PresetNavigation : public testing::Test
    {
    protected:
        /** Saves the current setting, under the given inner name, as a file in the presets folder. */
        juce::File writeUserPreset (const juce::String& fileName, const juce::String& storedName)
        {
            // The name is set with no undo manager, so writing a fixture file adds no undo step;
            // this stored name goes into the file and may differ from the file's name.
            setCurrentPresetName (processor.parameters, storedName, nullptr);
            const auto file = presetsRoot.getPresetsFolder().getChildFile (fileName);
            EXPECT_TRUE (PresetManager (processor).savePresetFile (file));
            return file;
        }

        void expectSelection (int id, const juce::String& text)
        {
            EXPECT_EQ (navigator.getSelection().id, id);
            EXPECT_EQ (navigator.getSelection().text, text);
        }

        juce::String currentName() const { return getCurrentPresetName (processor.parameters); }

        // Declared first, so the presets root is redirected before the processor and navigator are
        // built and restored only after they are destroyed, since members are destroyed in reverse
        // order.
        Testing::TemporaryPresetsRoot presetsRoot;
        TarnwhelmProcessor processor;
        PresetNavigator navigator { processor };
    };
}

TEST_F (PresetNavigation, MenuOrderIsFactoryByCategoryThenNamedUserFiles)
{
    // A file named only by its extension has an empty display name: it takes id 10000 and
    // getItemText gives "", but the menu leaves it out. A and b sort ignoring case, so A gets
    // 10001 and b 10002.
    writeUserPreset (".tarnwhelm", {});
    writeUserPreset ("b.tarnwhelm", {});
    writeUserPreset ("A.tarnwhelm", {});
    navigator.refreshUserPresets();

    const auto order = navigator.getMenuOrder();
    // 58 factory presets plus the two named user files.
    ASSERT_EQ (order.size(), 58 + 2);
    EXPECT_EQ (order[0], drumBusPunch);
    EXPECT_EQ (order[57], parallelFeedback);
    EXPECT_EQ (order[58], 10001);
    EXPECT_EQ (order[59], 10002);
    EXPECT_EQ (navigator.getItemText (10001), "A");
    EXPECT_EQ (navigator.getItemText (10000), "");
}

TEST_F (PresetNavigation, NextAndPreviousWrapAround)
{
    struct Case { const char* label; bool withUserPreset; int startId; bool next; int expectedId; };

    // startId 0 means starting with nothing selected. With a user preset, the one file is the last
    // menu item (10000), so wrapping goes between it and the first factory item; without one, the
    // last factory item is the end.
    const std::vector<Case> cases {
        { "next from last factory preset", false, parallelFeedback, true, drumBusPunch },
        { "next from last user preset", true, 10000, true, drumBusPunch },
        { "previous from nothing", false, 0, false, parallelFeedback },
        { "previous from nothing with user preset", true, 0, false, 10000 },
        { "next from nothing", true, 0, true, drumBusPunch },
        { "previous from first item", false, drumBusPunch, false, parallelFeedback },
        { "next inside a category", false, drumBusPunch, true, 15 },
        { "next into the next category", false, 18, true, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Emptying the folder each round keeps the previous case's file from being listed.
        presetsRoot.getPresetsFolder().deleteRecursively();

        if (c.withUserPreset)
            writeUserPreset ("Mine.tarnwhelm", "Stored");

        navigator.refreshUserPresets();
        navigator.clearSelection();

        if (c.startId != 0)
            navigator.selectItem (c.startId);

        c.next ? navigator.selectNext() : navigator.selectPrevious();
        EXPECT_EQ (navigator.getSelection().id, c.expectedId);
        // Stepping also applies the item, so the current preset name follows the selection.
        EXPECT_EQ (currentName(), navigator.getItemText (c.expectedId));
    }
}

TEST_F (PresetNavigation, NextAppliesTheFactoryPresetAsOneUndoStep)
{
    navigator.selectItem (parallelFeedback);
    navigator.selectNext();

    // Factory ids are one more than their index in getFactoryPresets.
    const auto& punch = getFactoryPresets()[drumBusPunch - 1];
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::crossover1), punch.crossover1);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::bandOutput (2)), punch.bands[2].output);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Load preset: Drum Bus Punch");

    // Undoing the single step restores the previous values and name; syncToCurrentPreset then maps
    // that name back to its item.
    processor.undoManager.undo();
    navigator.syncToCurrentPreset();
    expectSelection (parallelFeedback, "Parallel Feedback");
}

TEST_F (PresetNavigation, FreeTextNameRestartsAtTheFirstItem)
{
    // A name that matches no item shows as text with id 0; next then starts from the first menu
    // item, as if nothing were selected.
    setCurrentPresetName (processor.parameters, "Something Else", nullptr);
    navigator.syncToCurrentPreset();
    expectSelection (0, "Something Else");

    navigator.selectNext();
    expectSelection (drumBusPunch, "Drum Bus Punch");
}

TEST_F (PresetNavigation, SelectingTheSelectedItemAppliesNothing)
{
    navigator.selectItem (1);
    setParameter (processor, ParameterIDs::mix, 0.2f);

    // Reselecting the current item must not apply the preset again, so the manual mix change
    // survives.
    navigator.selectItem (1);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::mix), 0.2f);
}

TEST_F (PresetNavigation, SyncShowsTheCurrentPresetAsItemOrText)
{
    writeUserPreset ("Mine.tarnwhelm", {});
    navigator.refreshUserPresets();

    // Each name maps to a factory or user item by its display text, or else shows as plain text
    // with id 0; the empty name gives an empty selection.
    const std::vector<std::tuple<const char*, int, const char*>> cases {
        { "", 0, "" },
        { "Fold & Shape", 10, "Fold & Shape" },
        { "Mine", 10000, "Mine" },
        { "warm tape", 0, "warm tape" },
    };

    for (const auto& [name, id, text] : cases)
    {
        setCurrentPresetName (processor.parameters, name, nullptr);
        navigator.syncToCurrentPreset();
        expectSelection (id, text);
    }
}

TEST_F (PresetNavigation, InitLeavesNoNameAndNoUndoHistory)
{
    navigator.selectItem (7);
    // A changed parameter plus the undo step from the selection, both of which init must wipe.
    setParameter (processor, ParameterIDs::bypass, 1.0f);

    navigator.init();

    EXPECT_EQ (Testing::snapshotParameters (processor), [] {
        TarnwhelmProcessor fresh;
        return Testing::snapshotParameters (fresh);
    }());
    EXPECT_TRUE (navigator.getSelection().isEmpty());
    EXPECT_EQ (currentName(), "");
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_FALSE (processor.undoManager.canRedo());
}

TEST_F (PresetNavigation, ChoosingAUserPresetLoadsItAndTakesTheFileName)
{
    // The saved state differs from the init state applied below, so matching it after the
    // selection shows the file was loaded.
    applyPreset (processor.parameters, getFactoryPresets()[7]);
    const auto saved = Testing::snapshotParameters (processor);
    writeUserPreset ("Heavy.tarnwhelm", "Fuzz Machine");
    navigator.refreshUserPresets();
    applyPreset (processor.parameters, createInitPreset());

    navigator.selectItem (10000);

    EXPECT_EQ (Testing::snapshotParameters (processor), saved);
    // The file's name in the menu wins over the name stored inside the file.
    EXPECT_EQ (currentName(), "Heavy");
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (PresetNavigation, ChoosingADeletedUserPresetOnlyTakesItsName)
{
    const auto file = writeUserPreset ("Gone.tarnwhelm", {});
    navigator.refreshUserPresets();
    // Deleted after listing, so the menu still holds an item for a file that no longer exists.
    file.deleteFile();
    applyPreset (processor.parameters, getFactoryPresets()[2]);
    const auto before = Testing::snapshotParameters (processor);

    navigator.selectItem (10000);

    EXPECT_EQ (Testing::snapshotParameters (processor), before);
    EXPECT_EQ (currentName(), "Gone");
    // The parameters stay as they were, yet the name change is expected to leave an undo step.
    EXPECT_TRUE (processor.undoManager.canUndo());
}

TEST_F (PresetNavigation, UnknownIdsAreIgnored)
{
    navigator.selectItem (1);

    // 59 is one past the last factory id, and 10000 has no file since none was written; each must
    // leave selection and name untouched.
    for (const int id : { 59, 999, 1000, 9999, 10000, -3 })
    {
        navigator.applyItem (id);
        expectSelection (1, "Warm Tape");
        EXPECT_EQ (currentName(), "Warm Tape");
    }
}

TEST_F (PresetNavigation, SavingIntoThePresetsFolderListsAndSelectsTheFile)
{
    navigator.selectItem (1);
    const auto folder = presetsRoot.getPresetsFolder();

    // The typed extension is replaced, so My.Preset is written as My.tarnwhelm.
    ASSERT_TRUE (navigator.saveToFile (folder.getChildFile ("My.Preset")));

    EXPECT_TRUE (folder.getChildFile ("My.tarnwhelm").existsAsFile());
    ASSERT_EQ (navigator.getUserPresetFiles().size(), 1);
    expectSelection (10000, "My");
    EXPECT_EQ (currentName(), "My");
    EXPECT_TRUE (processor.undoManager.canUndo());
}

TEST_F (PresetNavigation, SavingElsewhereLeavesNothingSelectedAndTheNameAsItWas)
{
    navigator.selectItem (1);
    // A file outside the presets folder is never listed, so there is no item to select for it.
    const auto elsewhere = presetsRoot.getRoot().getChildFile ("Elsewhere.tarnwhelm");

    ASSERT_TRUE (navigator.saveToFile (elsewhere));

    EXPECT_TRUE (elsewhere.existsAsFile());
    EXPECT_TRUE (navigator.getSelection().isEmpty());
    EXPECT_EQ (currentName(), "Warm Tape");
}

TEST_F (PresetNavigation, LoadingFromElsewhereKeepsTheStoredName)
{
    // Index 4 is factory id 5, Guitar Crunch, and that name is stored in the file saved below.
    applyPreset (processor.parameters, getFactoryPresets()[4]);
    const auto elsewhere = presetsRoot.getRoot().getChildFile ("Crunch.tarnwhelm");
    ASSERT_TRUE (PresetManager (processor).savePresetFile (elsewhere));
    const auto saved = Testing::snapshotParameters (processor);
    // Init empties the name and the undo history, so what follows comes only from the load.
    navigator.init();

    ASSERT_TRUE (navigator.loadFromFile (elsewhere));

    EXPECT_EQ (Testing::snapshotParameters (processor), saved);
    // Loading from outside the folder shows no selection until syncToCurrentPreset matches the
    // stored name to factory id 5.
    EXPECT_TRUE (navigator.getSelection().isEmpty());
    EXPECT_EQ (currentName(), "Guitar Crunch");
    EXPECT_FALSE (processor.undoManager.canUndo());

    navigator.syncToCurrentPreset();
    expectSelection (5, "Guitar Crunch");
}

TEST_F (PresetNavigation, FailedLoadOrSaveChangesNothing)
{
    navigator.selectItem (1);
    const auto before = Testing::snapshotParameters (processor);
    // Not XML, so it cannot be read as a preset; being a regular file, it also has no folder below
    // it for the save of Inside.tarnwhelm.
    const auto notAPreset = presetsRoot.writePresetsFile ("Broken.tarnwhelm", "not xml");

    EXPECT_FALSE (navigator.loadFromFile (notAPreset));
    EXPECT_FALSE (navigator.loadFromFile ({}));
    EXPECT_FALSE (navigator.saveToFile ({}));
    EXPECT_FALSE (navigator.saveToFile (notAPreset.getChildFile ("Inside.tarnwhelm")));

    EXPECT_EQ (Testing::snapshotParameters (processor), before);
    expectSelection (1, "Warm Tape");
    EXPECT_EQ (currentName(), "Warm Tape");
    EXPECT_TRUE (navigator.getUserPresetFiles().isEmpty());
    // The undo step from selecting item 1 must still be there.
    EXPECT_TRUE (processor.undoManager.canUndo());
}
}
