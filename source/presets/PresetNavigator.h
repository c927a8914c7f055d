#pragma once

#include "presets/PresetManager.h"
#include "presets/PresetSelection.h"
#include "presets/PresetTarget.h"

namespace Tarnwhelm
{
/** The preset operations behind the preset bar, without a window: the user preset list, what
    the selector shows, and selecting, stepping, Init, Load and Save on the parameter tree and
    its undo manager. A selector widget mirrors getSelection() and forwards the user's choices. */
class PresetNavigator
{
public:
    explicit PresetNavigator (PresetTarget& effect);

    /** Re-reads the user preset list from the presets folder. */
    void refreshUserPresets();
    const juce::Array<juce::File>& getUserPresetFiles() const noexcept;

    /** The IDs of one category's factory presets, in table order. */
    static juce::Array<int> getFactoryPresetIds (const juce::String& category);

    /** Every selectable item in menu order: factory presets by category, then the user
        presets that have a display name. */
    juce::Array<int> getMenuOrder() const;

    /** The item's menu text; empty when there is no such item. */
    juce::String getItemText (int id) const;

    const PresetSelection& getSelection() const noexcept;

    /** Selects nothing, as rebuilding the menu does. Changes no parameter. */
    void clearSelection();

    /** What choosing an item does: a factory preset is applied as one undo step; a user preset
        file is loaded (clearing the undo history) and its name becomes the current preset even
        when the file cannot be read. Unknown IDs are ignored. */
    void applyItem (int id);

    /** Selects the item and applies it, unless it is already the selected item. */
    void selectItem (int id);

    /** Step through the menu order, wrapping around; from nothing or a free-text name, Next
        starts at the first item and Previous at the last. */
    void selectNext();
    void selectPrevious();

    /** Selects a file of the user preset list, without loading it, and takes its name as the
        current preset. Files outside the list are ignored. */
    void selectUserPresetFile (const juce::File& file);

    /** Shows the current preset: its item when one has that name, else the name as free text. */
    void syncToCurrentPreset();

    /** Applies the Init setting, then leaves no preset name and no undo history. */
    void init();

    /** The Load steps after the open dialog; false (and nothing changed) when not loaded. */
    bool loadFromFile (const juce::File& file);

    /** The Save steps after the save dialog: the extension becomes ".tarnwhelm". False when
        nothing was written. */
    bool saveToFile (const juce::File& chosenFile);

private:
    void stepThroughMenu (bool forward);
    int findMenuPosition (const juce::Array<int>& menuOrder) const;
    int findFactoryPresetId (const juce::String& name) const;
    int findUserPresetId (const juce::String& displayName) const;
    void applyUserPreset (int listIndex);
    void clearUndoHistory();
    void takeIntoList (const juce::File& file);

    juce::AudioProcessorValueTreeState& apvts;
    PresetManager presetManager;
    juce::Array<juce::File> userPresetFiles;
    PresetSelection selection;
};
}
