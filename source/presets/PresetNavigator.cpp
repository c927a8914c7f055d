/*
 * Holds the preset selector's logic over the parameter tree: the user preset file list, the
 * current selection, and the mapping from item IDs to menu text and presets. Menu order lists
 * factory presets by category, then user files. Choosing an item goes through applyItem, which
 * records the selection and then applies a factory preset or loads a user file. The tree's current
 * preset name is kept in step with the selection, and syncToCurrentPreset rebuilds the selection
 * from that name. User IDs index userPresetFiles, so refreshUserPresets must run first, and
 * earlier IDs can go stale after each refresh.
 */
#include "presets/PresetNavigator.h"

#include "presets/ApplyPreset.h"
#include "presets/CurrentPreset.h"
#include "presets/FactoryPresets.h"
#include "presets/UserPresetFiles.h"

namespace Tarnwhelm
{
PresetNavigator::PresetNavigator (PresetTarget& effect)
    : apvts (effect.getParameterTree()), presetManager (effect)
{
}

void PresetNavigator::refreshUserPresets()
{
    // Replaces the whole list, so a user item ID issued earlier may now point at a different file
    // or past the end.
    userPresetFiles = findUserPresetFiles (getPresetsFolder());
}

const juce::Array<juce::File>& PresetNavigator::getUserPresetFiles() const noexcept
{
    return userPresetFiles;
}

juce::Array<int> PresetNavigator::getFactoryPresetIds (const juce::String& category)
{
    const auto& presets = getFactoryPresets();
    juce::Array<int> ids;

    // Scans the whole table, so a category's IDs follow table order and need not be contiguous.
    for (int index = 0; index < (int) presets.size(); ++index)
        if (presets[(size_t) index].category == category)
            ids.add (PresetItemIds::forFactoryIndex (index));

    return ids;
}

juce::Array<int> PresetNavigator::getMenuOrder() const
{
    juce::Array<int> order;

    for (const auto& category : getPresetCategories())
        order.addArray (getFactoryPresetIds (category));

    for (int index = 0; index < userPresetFiles.size(); ++index)
        if (getPresetDisplayName (userPresetFiles.getReference (index)).isNotEmpty())
            order.add (PresetItemIds::forUserIndex (index));

    return order;
}

juce::String PresetNavigator::getItemText (int id) const
{
    const auto& presets = getFactoryPresets();

    // Factory IDs start at 1, so ID 3 reads table index 2; an ID past the table but below 1000
    // falls through and yields empty text.
    if (PresetItemIds::isFactory (id) && id <= (int) presets.size())
        return presets[(size_t) id - 1].name;

    const auto listIndex = id - PresetItemIds::firstUser;

    if (PresetItemIds::isUser (id) && listIndex < userPresetFiles.size())
        return getPresetDisplayName (userPresetFiles.getReference (listIndex));

    return {};
}

const PresetSelection& PresetNavigator::getSelection() const noexcept
{
    return selection;
}

void PresetNavigator::clearSelection()
{
    selection = {};
}

void PresetNavigator::applyItem (int id)
{
    const auto text = getItemText (id);

    if (text.isEmpty())
        return;

    // Set before applying, because applyUserPreset writes selection.text as the current preset
    // name.
    selection = { id, text };

    if (PresetItemIds::isFactory (id))
        applyPreset (apvts, getFactoryPresets()[(size_t) id - 1]);
    else
        applyUserPreset (id - PresetItemIds::firstUser);
}

void PresetNavigator::selectItem (int id)
{
    if (selection.isItem() && selection.id == id)
        return;

    applyItem (id);
}

void PresetNavigator::selectNext()
{
    stepThroughMenu (true);
}

void PresetNavigator::selectPrevious()
{
    stepThroughMenu (false);
}

void PresetNavigator::selectUserPresetFile (const juce::File& file)
{
    for (int index = 0; index < userPresetFiles.size(); ++index)
    {
        // Paths compare case-insensitively, so a file named with different letter case still
        // matches its list entry.
        if (userPresetFiles.getReference (index).getFullPathName().equalsIgnoreCase (file.getFullPathName()))
        {
            const auto name = getPresetDisplayName (userPresetFiles.getReference (index));
            selection = { PresetItemIds::forUserIndex (index), name };
            // Passing no undo manager keeps this name change out of the undo history.
            setCurrentPresetName (apvts, name, nullptr);
            return;
        }
    }
}

void PresetNavigator::syncToCurrentPreset()
{
    const auto name = getCurrentPresetName (apvts);

    if (name.isEmpty())
    {
        selection = {};
        return;
    }

    auto id = findFactoryPresetId (name);

    // A factory name wins over a user file of the same name; with neither, the ID stays none and
    // the name shows as free text.
    if (id == PresetItemIds::none)
        id = findUserPresetId (name);

    selection = { id, name };
}

void PresetNavigator::init()
{
    applyPreset (apvts, createInitPreset());
    selection = {};
    // applyPreset stored the preset's name and opened an undo transaction; both are discarded
    // here.
    setCurrentPresetName (apvts, {}, nullptr);
    clearUndoHistory();
}

bool PresetNavigator::loadFromFile (const juce::File& file)
{
    // A default-constructed File is refused before any file access.
    if (file == juce::File() || ! presetManager.loadPresetFile (file))
        return false;

    clearUndoHistory();
    takeIntoList (file);
    return true;
}

bool PresetNavigator::saveToFile (const juce::File& chosenFile)
{
    if (chosenFile == juce::File())
        return false;

    const auto file = withPresetFileExtension (chosenFile);

    if (! presetManager.savePresetFile (file))
        return false;

    takeIntoList (file);
    return true;
}

void PresetNavigator::stepThroughMenu (bool forward)
{
    const auto order = getMenuOrder();
    const auto count = order.size();

    if (count < 1)
        return;

    const auto position = findMenuPosition (order);
    // With five items, forward from position 4 wraps to 0, and backward from -1 (no position) goes
    // to 4.
    const auto target = forward ? (position < 0 || position >= count - 1 ? 0 : position + 1)
                                : (position < 1 ? count - 1 : position - 1);
    selectItem (order[target]);
}

int PresetNavigator::findMenuPosition (const juce::Array<int>& menuOrder) const
{
    // A free-text name, or text that no longer matches the item, counts as no position.
    if (! selection.isItem() || selection.text != getItemText (selection.id))
        return -1;

    // Also -1 when the selected item is absent from the order, such as a user file without a
    // display name.
    return menuOrder.indexOf (selection.id);
}

int PresetNavigator::findFactoryPresetId (const juce::String& name) const
{
    const auto& presets = getFactoryPresets();

    for (int index = 0; index < (int) presets.size(); ++index)
        if (presets[(size_t) index].name == name)
            return PresetItemIds::forFactoryIndex (index);

    return PresetItemIds::none;
}

int PresetNavigator::findUserPresetId (const juce::String& displayName) const
{
    for (int index = 0; index < userPresetFiles.size(); ++index)
        if (getPresetDisplayName (userPresetFiles.getReference (index)) == displayName)
            return PresetItemIds::forUserIndex (index);

    return PresetItemIds::none;
}

void PresetNavigator::applyUserPreset (int listIndex)
{
    // A failed load leaves the parameters and the undo history untouched.
    if (presetManager.loadPresetFile (userPresetFiles.getReference (listIndex)))
        clearUndoHistory();

    // The name is taken even when the file is gone, so the selector keeps what was chosen.
    setCurrentPresetName (apvts, selection.text, nullptr);
}

void PresetNavigator::clearUndoHistory()
{
    if (auto* undoManager = apvts.undoManager)
        undoManager->clearUndoHistory();
}

// After a successful Load or Save: the list and menu are rebuilt (selecting nothing), then the
// file's item is selected when it lies in the presets folder.
void PresetNavigator::takeIntoList (const juce::File& file)
{
    refreshUserPresets();
    clearSelection();
    selectUserPresetFile (file);
}
}
