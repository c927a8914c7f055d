/*
 * Tests PresetBrowserComponent, the top bar holding the product and maker names, the preset
 * selector and the step, init, save, load, undo and redo buttons. The PresetBar fixture sets up a
 * temporary presets folder, a processor, a look-and-feel and the bar, connects the processor's
 * undo manager and collects the status hints the bar sends. Controls are found by component name
 * and the selector as the first ComboBox child. Actions go through the same paths as the user's,
 * clicks, asynchronous selection and parameter writes, and each is followed by runMessageLoop so
 * posted updates land before the assertions.
 */
#include "gui/PresetBrowserComponent.h"
#include "gui/TarnwhelmLookAndFeel.h"
#include "presets/CurrentPreset.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "processor/ParameterIDs.h"
#include "gui/PaintingHelpers.h"
#include "presets/PresetTestSupport.h"
#include "support/MessageLoop.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    using Testing::getParameter;
    using Testing::runMessageLoop;
    using Testing::setParameter;

    // Selector item IDs of two factory presets, named Warm Tape and Drum Bus Punch in the menu.
    constexpr int warmTape = 1;
    constexpr int drumBusPunch = 14;

    class PresetBar : public testing::Test
    {
    protected:
        // The undo manager must be set on the bar for the undo and redo buttons and their hints to
        // reflect the history.
        PresetBar()
        {
            bar.setLookAndFeel (&lookAndFeel);
            bar.setUndoManager (&processor.undoManager);
            bar.onStatusMessage = [this] (const juce::String& hint) { hints.add (hint); };
            bar.setBounds (20, 0, 1040, 60);
        }

        ~PresetBar() override { bar.setLookAndFeel (nullptr); }

        // For an unknown name it records a failure and returns the bar so the test can go on; a
        // cast of that bar to juce::Button& then throws std::bad_cast.
        juce::Component& control (const juce::String& name)
        {
            for (auto* child : bar.getChildren())
                if (child->getName() == name)
                    return *child;

            ADD_FAILURE() << "no control named " << name;
            return bar;
        }

        juce::ComboBox& selector()
        {
            for (auto* child : bar.getChildren())
                if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                    return *box;

            // There is no component to hand back here, so it throws instead of returning.
            throw std::logic_error ("the bar has no selector");
        }

        juce::Button& button (const juce::String& name)  { return dynamic_cast<juce::Button&> (control (name)); }

        void click (const juce::String& name)
        {
            button (name).triggerClick();
            runMessageLoop (40);
        }

        /** Chooses an item as the user does in the selector's menu. */
        void choose (int id)
        {
            // Asynchronous notification, as a menu choice gives; the loop run after it delivers
            // the change.
            selector().setSelectedId (id, juce::sendNotificationAsync);
            runMessageLoop (40);
        }

        /** A hand edit as a knob makes it: its own transaction, written into the tree. */
        void editByHand (const juce::String& id, float value)
        {
            // A new transaction keeps this edit apart from whatever came before, such as a preset
            // load, so one undo removes only the edit.
            processor.undoManager.beginNewTransaction();
            setParameter (processor, id, value);
            // copyState writes the parameter values into the state tree, so the edit reaches the
            // tree and the undo manager sees it.
            processor.parameters.copyState();
            runMessageLoop (40);
        }

        juce::String hintOf (const juce::String& name)  { return bar.getHintFor (control (name)); }

        // presetsRoot comes ahead of every other member; bar comes after processor and lookAndFeel
        // because it takes the processor in its initializer and the constructor body attaches
        // lookAndFeel.
        Testing::TemporaryPresetsRoot presetsRoot;
        TarnwhelmProcessor processor;
        TarnwhelmLookAndFeel lookAndFeel;
        PresetBrowserComponent bar { processor };
        juce::StringArray hints;
        juce::Array<juce::URL> openedPages;
    };

    struct ExpectedBounds
    {
        const char* control;
        juce::Rectangle<int> bounds;
    };
}

TEST_F (PresetBar, ControlsSitOnTheirRectanglesAtTheEditorWidth)
{
    // At width 1040 the left group runs Save, Load and Previous with 6-px gaps up to the selector;
    // Init, Undo and Redo sit at the right.
    const std::vector<ExpectedBounds> expected {
        { "Save", { 316, 13, 34, 34 } }, { "Load", { 356, 13, 34, 34 } }, { "Previous preset", { 396, 13, 30, 34 } },
        { "Next preset", { 788, 13, 30, 34 } }, { "Init", { 906, 13, 34, 34 } }, { "Undo", { 946, 13, 34, 34 } },
        { "Redo", { 986, 13, 34, 34 } } };

    for (const auto& [name, bounds] : expected)
        EXPECT_EQ (control (name).getBounds(), bounds) << name;

    // The selector fills the space between Previous, which ends at 426, and Next, which starts at
    // 788, leaving 6 px each side.
    EXPECT_EQ (selector().getBounds(), juce::Rectangle<int> (432, 13, 350, 34));
    EXPECT_EQ (bar.getProductNameBounds(), juce::Rectangle<int> (20, 8, 180, 29));
    EXPECT_EQ (bar.getMakerNameBounds(), juce::Rectangle<int> (21, 38, 160, 14));
}

TEST_F (PresetBar, NarrowBarKeepsTheSmallestSelectorAndCentresTheGroupOverTheMiddle)
{
    bar.setSize (600, 60);

    // The middle area starts at 20 + 208 + 20; the 232-px group sticks out 17 px on each side.
    EXPECT_EQ (control ("Save").getX(), 248 - 17);
    // The selector shrinks to 80 px at the smallest and starts 116 px into the 232-px group: 34 +
    // 6 + 34 + 6 + 30 + 6 = 116, then 80 + 6 + 30 = 116 more.
    EXPECT_EQ (selector().getBounds(), juce::Rectangle<int> (231 + 116, 13, 80, 34));
    EXPECT_EQ (control ("Next preset").getRight(), 231 + 232);
    // Init, Undo and Redo take 3 * 34 + 2 * 6 = 114 px, ending at the right margin, 20 + 560 =
    // 580.
    EXPECT_EQ (control ("Init").getX(), 20 + 560 - 114);
}

TEST_F (PresetBar, OddHeightGivesTallerControls)
{
    bar.setSize (1040, 61);
    // One more pixel of height makes the controls 35 tall; they still start at y 13 and the
    // product name still at y 8.
    EXPECT_EQ (control ("Save").getBounds(), juce::Rectangle<int> (316, 13, 34, 35));
    EXPECT_EQ (bar.getProductNameBounds().getY(), 30 - 22);
}

TEST_F (PresetBar, FixedHintsNameEachControl)
{
    const std::vector<std::pair<const char*, const char*>> expected {
        { "Init", "Init - Reset to default state" }, { "Save", "Save - Save preset to file" },
        { "Load", "Load - Load preset from file" }, { "Previous preset", "Previous - Load previous preset" },
        { "Next preset", "Next - Load next preset" }, { "Undo", "Undo - Last edit" }, { "Redo", "Redo - Last undone edit" } };

    for (const auto& [name, hint] : expected)
        EXPECT_EQ (hintOf (name), hint) << name;

    EXPECT_EQ (bar.getHintFor (selector()), "Preset - Browse by instrument, bus or sound design");
    // The bar itself has no hint and gives an empty string.
    EXPECT_EQ (bar.getHintFor (bar), "");
}

TEST_F (PresetBar, HintsFollowTheChosenPresetAndTheUndoHistory)
{
    // A factory preset turns the selector hint into its category and description, and names the
    // load as the step Undo would revert.
    choose (warmTape);
    EXPECT_EQ (bar.getHintFor (selector()), "Mix Bus - Broad tape warmth across a mix; use Output to compare this stronger colour.");
    EXPECT_EQ (hintOf ("Undo"), "Undo - Load preset: Warm Tape");

    // A hand edit after it is the newest step, so Undo falls back to the generic text.
    editByHand (ParameterIDs::bandDrive (2), 0.8f);
    EXPECT_EQ (hintOf ("Undo"), "Undo - Last edit");
    EXPECT_EQ (hintOf ("Redo"), "Redo - Last undone edit");

    // The first undo reverts the hand edit; the second reverts the preset load, so Redo then names
    // that load and the selector is back to the generic hint.
    click ("Undo");
    EXPECT_EQ (hintOf ("Redo"), "Redo - Last undone edit");
    click ("Undo");
    EXPECT_EQ (hintOf ("Redo"), "Redo - Load preset: Warm Tape");
    EXPECT_EQ (bar.getHintFor (selector()), "Preset - Browse by instrument, bus or sound design");
}

TEST_F (PresetBar, MovingFromButtonToButtonClearsTheHintThenSendsTheNextOne)
{
    auto& save = control ("Save");
    auto& load = control ("Load");
    // Events go to the bar with the child as event component, as forwarded from the child.
    bar.mouseEnter (Testing::mouseEventAt (save, {}, {}));
    bar.mouseExit (Testing::mouseEventAt (save, {}, {}));
    bar.mouseEnter (Testing::mouseEventAt (load, {}, {}));
    bar.mouseExit (Testing::mouseEventAt (load, {}, {}));
    // Entering the bar itself adds nothing, so the list ends with the empty string sent on leaving
    // Load.
    bar.mouseEnter (Testing::mouseEventAt (bar, {}, {}));

    EXPECT_EQ (hints, juce::StringArray ({ "Save - Save preset to file", "", "Load - Load preset from file", "" }));
}

TEST_F (PresetBar, PressingEitherNameOpensTheMakersHomePage)
{
    bar.openWebPage = [this] (const juce::URL& page) { openedPages.add (page); };

    // Points inside the product name (x 20 to 199, y 8 to 36) or the maker name (x 21 to 180, y 38
    // to 51) open the page; just past their right edges or elsewhere they do not.
    const std::vector<std::pair<juce::Point<float>, bool>> presses {
        { { 20.0f, 8.0f }, true }, { { 199.0f, 36.0f }, true }, { { 200.0f, 20.0f }, false },
        { { 21.0f, 38.0f }, true }, { { 180.0f, 51.0f }, true }, { { 181.0f, 45.0f }, false }, { { 500.0f, 2.0f }, false } };

    for (const auto& [position, opens] : presses)
    {
        openedPages.clear();
        bar.mouseDown (Testing::mouseEventAt (bar, position, position));
        EXPECT_EQ (openedPages.size(), opens ? 1 : 0) << position.toString();
    }

    bar.mouseDown (Testing::mouseEventAt (bar, { 20.0f, 8.0f }, { 20.0f, 8.0f }));
    // Printed without URL parameters.
    EXPECT_EQ (openedPages.getLast().toString (false), "https://kelvadi.com");
}

TEST_F (PresetBar, PressOnAControlOpensNothing)
{
    bar.openWebPage = [this] (const juce::URL& page) { openedPages.add (page); };
    // The event comes from the Save button, though its position lies inside the product name area,
    // and the bar opens nothing for it.
    bar.mouseDown (Testing::mouseEventAt (control ("Save"), { 20.0f, 8.0f }, { 20.0f, 8.0f }));
    EXPECT_TRUE (openedPages.isEmpty());
}

TEST_F (PresetBar, MenuListsTheCategoriesThenTheNamedUserPresets)
{
    const auto readMenu = [this]
    {
        juce::StringArray entries;
        int factoryItems = 0;

        // Walks only the top-level items and adds up the items of each submenu for the factory
        // count.
        for (juce::PopupMenu::MenuItemIterator it (*selector().getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu != nullptr)
                factoryItems += item.subMenu->getNumItems();

            entries.add (item.isSectionHeader ? "header " + item.text
                         : item.isSeparator   ? juce::String ("separator")
                         : item.subMenu != nullptr ? "submenu " + item.text
                                                   : juce::String (item.itemID) + " " + item.text);
        }

        return std::make_pair (entries, factoryItems);
    };

    const auto [factoryOnly, factoryCount] = readMenu();
    // A header and nine category submenus, holding 58 factory presets between them.
    ASSERT_EQ (factoryOnly.size(), 10);
    EXPECT_EQ (factoryOnly[0], "header Factory presets - by source");
    EXPECT_EQ (factoryOnly[1], "submenu Drums");
    EXPECT_EQ (factoryOnly[9], "submenu " + getPresetCategories()[8]);
    EXPECT_EQ (factoryCount, 58);

    // A file named only by the extension does not appear in the menu; Other is saved with no
    // extension and still appears.
    presetsRoot.writePresetsFile (".tarnwhelm");
    presetsRoot.writePresetsFile ("Mine.tarnwhelm");
    bar.saveToChosenFile (presetsRoot.getPresetsFolder().getChildFile ("Other"));

    const auto [withUser, unused] = readMenu();
    juce::ignoreUnused (unused);
    // The user section adds a separator, a header and the two named presets, listed in name order
    // with IDs in the 10000s.
    ASSERT_EQ (withUser.size(), 14);
    EXPECT_EQ (withUser[10], "separator");
    EXPECT_EQ (withUser[11], "header User Presets");
    EXPECT_EQ (withUser[12], "10001 Mine");
    EXPECT_EQ (withUser[13], "10002 Other");
}

TEST_F (PresetBar, UndoAndRedoAreEnabledExactlyWhenPossible)
{
    const auto expectEnabled = [this] (bool undo, bool redo)
    {
        EXPECT_EQ (button ("Undo").isEnabled(), undo);
        EXPECT_EQ (button ("Redo").isEnabled(), redo);
    };

    // A fresh processor has nothing to undo or redo.
    expectEnabled (false, false);

    editByHand (ParameterIDs::mix, 0.3f);
    expectEnabled (true, false);

    click ("Undo");
    expectEnabled (false, true);
    // Undo restores mix to its default of 1.0.
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::mix), 1.0f);

    click ("Redo");
    expectEnabled (true, false);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::mix), 0.3f);
}

TEST_F (PresetBar, ButtonsStepResetAndUndoPresets)
{
    // From nothing selected, Next lands on ID 14; Previous from there gives Parallel Feedback.
    click ("Next preset");
    EXPECT_EQ (selector().getSelectedId(), drumBusPunch);
    EXPECT_EQ (selector().getText(), "Drum Bus Punch");

    click ("Previous preset");
    EXPECT_EQ (selector().getText(), "Parallel Feedback");

    // Undo steps back one preset change, returning to Drum Bus Punch.
    click ("Undo");
    EXPECT_EQ (selector().getSelectedId(), drumBusPunch);

    // Init clears the selection, the stored preset name and the undo history.
    click ("Init");
    EXPECT_EQ (selector().getSelectedId(), 0);
    EXPECT_EQ (selector().getText(), "");
    EXPECT_EQ (getCurrentPresetName (processor.parameters), "");
    EXPECT_FALSE (button ("Undo").isEnabled());
}

TEST_F (PresetBar, SelectorShowsAFreeTextNameAndItsEmptyText)
{
    EXPECT_EQ (selector().getTextWhenNothingSelected(), "Select Preset...");

    // A name with no matching item leaves the selected ID at 0 while the selector shows the name
    // as its text.
    setCurrentPresetName (processor.parameters, "From Elsewhere", &processor.undoManager);
    runMessageLoop (40);
    EXPECT_EQ (selector().getSelectedId(), 0);
    EXPECT_EQ (selector().getText(), "From Elsewhere");
}

TEST_F (PresetBar, SavingSelectsTheNewFileAndKeepsTheUndoHistory)
{
    editByHand (ParameterIDs::mix, 0.4f);
    // The .xml extension is replaced: the file lands as Bright with the preset extension.
    bar.saveToChosenFile (presetsRoot.getPresetsFolder().getChildFile ("Bright.xml"));
    runMessageLoop (40);

    EXPECT_TRUE (presetsRoot.getPresetsFolder().getChildFile ("Bright.tarnwhelm").existsAsFile());
    // The new file is the only user preset, given ID 10000, and saving leaves the hand edit
    // undoable.
    EXPECT_EQ (selector().getSelectedId(), 10000);
    EXPECT_EQ (selector().getText(), "Bright");
    EXPECT_TRUE (button ("Undo").isEnabled());
}

TEST_F (PresetBar, CancelledOrFailedDialogsChangeNothing)
{
    choose (warmTape);
    // An empty File stands for a cancelled dialog; together with the unparsable file, none of
    // these may change the selection, the 10 menu entries or the history.
    bar.loadChosenFile ({});
    bar.saveToChosenFile ({});
    bar.loadChosenFile (presetsRoot.writePresetsFile ("Broken.tarnwhelm", "not a preset"));
    runMessageLoop (40);

    EXPECT_EQ (selector().getSelectedId(), warmTape);
    EXPECT_EQ (selector().getRootMenu()->getNumItems(), 10);
    EXPECT_TRUE (button ("Undo").isEnabled());
}

TEST_F (PresetBar, LoadingAFileFromElsewhereKeepsItsValuesEvenWhenItsNameIsAFactoryPreset)
{
    choose (warmTape);
    editByHand (ParameterIDs::mix, 0.25f);
    const auto elsewhere = presetsRoot.getRoot().getChildFile ("Elsewhere.tarnwhelm");
    // Saves the current state, Warm Tape's name with mix at 0.25, to a file outside the presets
    // folder.
    ASSERT_TRUE (PresetManager (processor).savePresetFile (elsewhere));

    choose (drumBusPunch);
    bar.loadChosenFile (elsewhere);
    runMessageLoop (60);

    // The file's own mix of 0.25 is kept rather than Warm Tape's factory values, the selector
    // matches the stored name to Warm Tape, and loading clears the undo history.
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::mix), 0.25f);
    EXPECT_EQ (selector().getSelectedId(), warmTape);
    EXPECT_FALSE (button ("Undo").isEnabled());
}
}
