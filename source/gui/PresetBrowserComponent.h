#pragma once

#include "gui/IconButton.h"
#include "gui/WebPages.h"
#include "presets/PresetNavigator.h"
#include "presets/PresetTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Tarnwhelm
{
/** The strip across the top of the editor: the product and maker names, Save, Load, Previous,
    the preset selector and Next in the middle, Init, Undo and Redo at the right. Its selector
    mirrors the preset navigator; its Undo and Redo buttons follow the undo manager. */
class PresetBrowserComponent : public juce::Component,
                               public juce::ChangeListener
{
public:
    static constexpr const char* nothingSelectedText = "Select Preset...";
    static constexpr const char* factoryHeader = "Factory presets - by source";
    static constexpr const char* userHeader = "User Presets";

    explicit PresetBrowserComponent (PresetTarget& target);
    ~PresetBrowserComponent() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Follows this undo manager (may be null) in place of the previous one. */
    void setUndoManager (juce::UndoManager* newUndoManager);

    void rebuildPresetMenu();
    void syncSelectorToCurrentPreset();
    void updateUndoRedoButtons();

    /** The Load steps once the open dialog returned a file (empty when cancelled). */
    void loadChosenFile (const juce::File& file);

    /** The Save steps once the save dialog returned a file (empty when cancelled). */
    void saveToChosenFile (const juce::File& file);

    /** The hover hint of one of the eight controls; empty for anything else. */
    juce::String getHintFor (const juce::Component& control) const;

    juce::Rectangle<int> getProductNameBounds() const noexcept  { return productNameBounds; }
    juce::Rectangle<int> getMakerNameBounds() const noexcept    { return makerNameBounds; }

    std::function<void (const juce::String&)> onStatusMessage;

    /** Opens the maker's home page when a name is pressed. */
    WebPages::Opener openWebPage = WebPages::defaultOpener();

private:
    std::unique_ptr<IconButton> createButton (const char* name, const char* svg, size_t svgSize,
                                              std::function<void()> onClick);
    juce::Array<juce::Component*> getControls();
    void showSelection();
    void handleSelectorChange();
    void init();
    void undo();
    void redo();
    void selectPrevious();
    void selectNext();
    void launchFileChooser (const juce::String& title, int chooserFlags, void (PresetBrowserComponent::*onChosen) (const juce::File&));
    void addUserPresetItems();
    juce::String getSelectorHint() const;
    juce::String getUndoHint() const;
    juce::String getRedoHint() const;
    bool isOnName (juce::Point<int> position) const;
    void layOutNames();
    void layOutRightGroup (juce::Rectangle<int> area, int top, int height);
    void layOutMiddleGroup (juce::Rectangle<int> area, int top, int height);

    PresetNavigator navigator;
    juce::UndoManager* undoManager = nullptr;
    juce::Rectangle<int> makerNameBounds;
    juce::Rectangle<int> productNameBounds;
    std::unique_ptr<IconButton> initButton, undoButton, redoButton, saveButton, loadButton, previousButton, nextButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::ComboBox presetSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserComponent)
};
}
