/*
 * Builds the preset strip from icon buttons, a combo box and two painted names, and turns clicks
 * into calls on a PresetNavigator, which owns the selection. Each action that can change the
 * selection ends in showSelection, which copies the navigator's selection into the combo box
 * without notification. Undo and Redo follow whatever UndoManager setUndoManager supplies, and its
 * change messages resync the selector and the buttons. The strip listens to its eight controls to
 * send hover hints through onStatusMessage.
 */
#include "gui/PresetBrowserComponent.h"

#include "gui/Fonts.h"
#include "gui/Icons.h"
#include "gui/Palette.h"
#include "presets/FactoryPresets.h"
#include "presets/UserPresetFiles.h"

namespace Tarnwhelm
{
namespace
{
    constexpr int inset = 20;
    constexpr int verticalInset = 6;
    constexpr int namesWidth = 208;
    constexpr int rightGroupWidth = 114;
    constexpr int middleMargin = 20;
    constexpr int squareButtonWidth = 34;
    constexpr int arrowButtonWidth = 30;
    constexpr int controlHeight = 34;
    constexpr int gap = 6;
    // Example: 34 + 34 + 30 + 30 px of buttons plus four 6 px gaps gives 152.
    constexpr int fixedMiddleWidth = 152; // Save, Load, Previous, Next and the four gaps
    constexpr int minSelectorWidth = 80;
    constexpr int maxSelectorWidth = 350;

    constexpr const char* productName = "Tarnwhelm";
    constexpr const char* makerName = "by Kelvadi";

    // "Undo - <transaction>", with a generic text when the transaction has no name.
    juce::String describeStep (const char* step, bool possible, const juce::String& transaction, const char* fallback)
    {
        // Example: step Undo with a possible transaction named Gain gives "Undo - Gain". With
        // nothing to undo, or an unnamed transaction, the fallback text follows the dash.
        return juce::String (step) + " - " + (possible && transaction.isNotEmpty() ? transaction : juce::String (fallback));
    }
}

PresetBrowserComponent::PresetBrowserComponent (PresetTarget& target)
    : navigator (target)
{
    initButton = createButton ("Init", Icons::document, Icons::documentSize, [this] { init(); });
    undoButton = createButton ("Undo", Icons::undo, Icons::undoSize, [this] { undo(); });
    redoButton = createButton ("Redo", Icons::redo, Icons::redoSize, [this] { redo(); });
    saveButton = createButton ("Save", Icons::download, Icons::downloadSize, [this]
    {
        launchFileChooser ("Save Preset", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                           &PresetBrowserComponent::saveToChosenFile);
    });
    loadButton = createButton ("Load", Icons::upload, Icons::uploadSize, [this]
    {
        launchFileChooser ("Load Preset", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                           &PresetBrowserComponent::loadChosenFile);
    });

    presetSelector.setTextWhenNothingSelected (nothingSelectedText);
    addAndMakeVisible (presetSelector);
    presetSelector.onChange = [this] { handleSelectorChange(); };

    previousButton = createButton ("Previous preset", Icons::chevronLeft, Icons::chevronLeftSize, [this] { selectPrevious(); });
    nextButton = createButton ("Next preset", Icons::chevronRight, Icons::chevronRightSize, [this] { selectNext(); });

    // The user file list is refreshed first because building the menu reads it.
    navigator.refreshUserPresets();
    rebuildPresetMenu();
    syncSelectorToCurrentPreset();

    // Listening to the children, not just this component, is what lets mouseEnter see which
    // control the pointer is over.
    for (auto* control : getControls())
        control->addMouseListener (this, false);
}

PresetBrowserComponent::~PresetBrowserComponent()
{
    // Detaching first stops the undo manager from calling back into a component being destroyed.
    // With the pointer null, the next call disables both buttons.
    if (undoManager != nullptr)
        undoManager->removeChangeListener (this);

    undoManager = nullptr;
    updateUndoRedoButtons();

    for (auto* control : getControls())
        control->removeMouseListener (this);

    fileChooser.reset();
    onStatusMessage = nullptr;
}

void PresetBrowserComponent::mouseMove (const juce::MouseEvent& event)
{
    // Events forwarded from children arrive here too, in child coordinates, so only the strip's
    // own moves are tested against the names.
    if (event.eventComponent != this)
        return;

    setMouseCursor (isOnName (event.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                   : juce::MouseCursor::NormalCursor);
}

void PresetBrowserComponent::mouseEnter (const juce::MouseEvent& event)
{
    if (onStatusMessage == nullptr || event.eventComponent == nullptr)
        return;

    if (const auto hint = getHintFor (*event.eventComponent); hint.isNotEmpty())
        onStatusMessage (hint);
}

void PresetBrowserComponent::mouseExit (const juce::MouseEvent&)
{
    if (onStatusMessage != nullptr)
        onStatusMessage ({});
}

void PresetBrowserComponent::mouseDown (const juce::MouseEvent& event)
{
    // Only presses on the strip's own surface count, so a click on a control never opens the page.
    if (event.eventComponent == this && isOnName (event.getPosition()))
        openWebPage (juce::URL (WebPages::makerHomePage));
}

void PresetBrowserComponent::paint (juce::Graphics& g)
{
    g.setColour (Palette::textBright);
    g.setFont (Fonts::bold (26.0f).withExtraKerningFactor (-0.035f));
    g.drawText (productName, productNameBounds, juce::Justification::centredLeft, true);

    g.setColour (Palette::textSecondary);
    g.setFont (Fonts::regular (11.5f).withExtraKerningFactor (0.08f));
    g.drawText (makerName, makerNameBounds, juce::Justification::centredLeft, true);
}

void PresetBrowserComponent::resized()
{
    layOutNames();

    const juce::Rectangle<int> area (inset, verticalInset, juce::jmax (0, getWidth() - 2 * inset),
                                     juce::jmax (0, getHeight() - 2 * verticalInset));
    // Example: a 1000 x 60 strip gives area (20, 6, 960, 48), spare 14, top 13 and height 34. With
    // an odd spare such as 15, the extra pixel goes to the height.
    const auto spare = area.getHeight() - controlHeight;
    const auto top = verticalInset + spare / 2;
    const auto height = juce::jmax (0, area.getHeight() - 2 * (spare / 2));

    auto rest = area;
    // The right group is 114 px: three 34 px buttons and two 6 px gaps. The middle group gets what
    // remains after the 208 px names column.
    rest.removeFromLeft (namesWidth);
    layOutRightGroup (rest.removeFromRight (rightGroupWidth), top, height);
    layOutMiddleGroup (rest, top, height);
}

void PresetBrowserComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != undoManager)
        return;

    // An undo or redo may have changed the state the selector mirrors, so it is resynced from the
    // navigator.
    syncSelectorToCurrentPreset();
    updateUndoRedoButtons();
}

void PresetBrowserComponent::setUndoManager (juce::UndoManager* newUndoManager)
{
    if (undoManager != nullptr)
        undoManager->removeChangeListener (this);

    undoManager = newUndoManager;

    if (undoManager != nullptr)
        undoManager->addChangeListener (this);

    updateUndoRedoButtons();
}

void PresetBrowserComponent::rebuildPresetMenu()
{
    // Rebuilding must not re-apply whatever ends up selected: that would read a just-loaded
    // file twice, clear the undo history after a save, or let a factory preset of the same
    // name overwrite a file just loaded from elsewhere.
    presetSelector.clear (juce::dontSendNotification);

    // The combo box's root menu is filled directly so factory presets can sit in one sub-menu per
    // category, after clear() above has emptied it.
    auto& menu = *presetSelector.getRootMenu();
    menu.addSectionHeader (factoryHeader);

    for (const auto& category : getPresetCategories())
    {
        juce::PopupMenu categoryMenu;

        // Item ids come from the navigator's static id list for the category, and their text comes
        // from this navigator.
        for (const auto id : PresetNavigator::getFactoryPresetIds (category))
            categoryMenu.addItem (id, navigator.getItemText (id));

        menu.addSubMenu (category, categoryMenu);
    }

    addUserPresetItems();
}

void PresetBrowserComponent::syncSelectorToCurrentPreset()
{
    navigator.syncToCurrentPreset();
    showSelection();
}

void PresetBrowserComponent::updateUndoRedoButtons()
{
    undoButton->setEnabled (undoManager != nullptr && undoManager->canUndo());
    redoButton->setEnabled (undoManager != nullptr && undoManager->canRedo());
}

void PresetBrowserComponent::loadChosenFile (const juce::File& file)
{
    if (! navigator.loadFromFile (file))
        return;

    // The menu is rebuilt only after a successful load, since the loaded file may now belong among
    // the user presets.
    rebuildPresetMenu();
    showSelection();
}

void PresetBrowserComponent::saveToChosenFile (const juce::File& file)
{
    if (! navigator.saveToFile (file))
        return;

    // A saved file can change the user section, hence the rebuild before the selection is shown.
    rebuildPresetMenu();
    showSelection();
}

juce::String PresetBrowserComponent::getHintFor (const juce::Component& control) const
{
    if (&control == initButton.get())      return "Init - Reset to default state";
    if (&control == undoButton.get())      return getUndoHint();
    if (&control == redoButton.get())      return getRedoHint();
    if (&control == saveButton.get())      return "Save - Save preset to file";
    if (&control == loadButton.get())      return "Load - Load preset from file";
    if (&control == previousButton.get())  return "Previous - Load previous preset";
    if (&control == &presetSelector)       return getSelectorHint();
    if (&control == nextButton.get())      return "Next - Load next preset";
    return {};
}

std::unique_ptr<IconButton> PresetBrowserComponent::createButton (const char* name, const char* svg, size_t svgSize,
                                                                  std::function<void()> onClick)
{
    auto button = std::make_unique<IconButton> (svg, svgSize);
    button->setName (name);
    button->onClick = std::move (onClick);
    addAndMakeVisible (*button);
    return button;
}

juce::Array<juce::Component*> PresetBrowserComponent::getControls()
{
    return { initButton.get(), undoButton.get(), redoButton.get(), saveButton.get(), loadButton.get(),
             previousButton.get(), &presetSelector, nextButton.get() };
}

void PresetBrowserComponent::showSelection()
{
    const auto& selection = navigator.getSelection();

    // A free-text selection appears as the combo box's text, and anything else appears by item id.
    // Neither call notifies, so handleSelectorChange is not re-entered.
    if (selection.isFreeText())
        presetSelector.setText (selection.text, juce::dontSendNotification);
    else
        presetSelector.setSelectedId (selection.id, juce::dontSendNotification);
}

void PresetBrowserComponent::handleSelectorChange()
{
    // The navigator decides what the chosen id means. The selector is then redrawn from the
    // navigator's selection rather than left as clicked.
    navigator.selectItem (presetSelector.getSelectedId());
    showSelection();
}

void PresetBrowserComponent::init()
{
    navigator.init();
    showSelection();
}

void PresetBrowserComponent::undo()
{
    if (undoManager != nullptr && undoManager->canUndo())
        undoManager->undo();
}

void PresetBrowserComponent::redo()
{
    if (undoManager != nullptr && undoManager->canRedo())
        undoManager->redo();
}

void PresetBrowserComponent::selectPrevious()
{
    navigator.selectPrevious();
    showSelection();
}

void PresetBrowserComponent::selectNext()
{
    navigator.selectNext();
    showSelection();
}

void PresetBrowserComponent::launchFileChooser (const juce::String& title, int chooserFlags,
                                                void (PresetBrowserComponent::*onChosen) (const juce::File&))
{
    // The chooser is held in a member because launchAsync needs it to outlive this call, and
    // launching again replaces the earlier one. It opens in the presets folder, filtered by the
    // preset file extension.
    fileChooser = std::make_unique<juce::FileChooser> (title, getPresetsFolder(), "*" + juce::String (presetFileExtension), true);

    fileChooser->launchAsync (chooserFlags, [safeThis = juce::Component::SafePointer<PresetBrowserComponent> (this), onChosen] (const juce::FileChooser& chooser)
    {
        // The SafePointer turns the callback into a no-op if the strip was deleted while the
        // dialog was open.
        if (auto* bar = safeThis.getComponent())
            (bar->*onChosen) (chooser.getResult());
    });
}

void PresetBrowserComponent::addUserPresetItems()
{
    const auto& files = navigator.getUserPresetFiles();

    if (files.isEmpty())
        return;

    auto& menu = *presetSelector.getRootMenu();
    menu.addSeparator();
    menu.addSectionHeader (userHeader);

    // Ids come from each file's index in the full list, so a file skipped for an empty name leaves
    // a gap rather than shifting later ids.
    for (int index = 0; index < files.size(); ++index)
        if (const auto name = getPresetDisplayName (files.getReference (index)); name.isNotEmpty())
            menu.addItem (PresetItemIds::forUserIndex (index), name);
}

juce::String PresetBrowserComponent::getSelectorHint() const
{
    const auto id = presetSelector.getSelectedId();
    const auto& presets = getFactoryPresets();

    // Factory ids are 1-based, so id 3 reads presets[2]. Non-factory ids, and ids past the end,
    // give the generic hint.
    if (! PresetItemIds::isFactory (id) || id > (int) presets.size())
        return "Preset - Browse by instrument, bus or sound design";

    const auto& preset = presets[(size_t) id - 1];
    return preset.category + " - " + (preset.description.isNotEmpty() ? preset.description : preset.name);
}

juce::String PresetBrowserComponent::getUndoHint() const
{
    const auto possible = undoManager != nullptr && undoManager->canUndo();
    return describeStep ("Undo", possible, possible ? undoManager->getUndoDescription() : juce::String(), "Last edit");
}

juce::String PresetBrowserComponent::getRedoHint() const
{
    const auto possible = undoManager != nullptr && undoManager->canRedo();
    return describeStep ("Redo", possible, possible ? undoManager->getRedoDescription() : juce::String(), "Last undone edit");
}

bool PresetBrowserComponent::isOnName (juce::Point<int> position) const
{
    return productNameBounds.contains (position) || makerNameBounds.contains (position);
}

void PresetBrowserComponent::layOutNames()
{
    const auto middle = getHeight() / 2;
    // Example: height 60 puts the product name at y 8 to 37 and the maker name at y 38 to 52, both
    // placed from the vertical middle.
    productNameBounds = { 20, middle - 22, 180, 29 };
    makerNameBounds = { 21, middle + 8, 160, 14 };
}

void PresetBrowserComponent::layOutRightGroup (juce::Rectangle<int> area, int top, int height)
{
    for (auto* button : { initButton.get(), undoButton.get(), redoButton.get() })
    {
        const auto column = area.removeFromLeft (squareButtonWidth);
        button->setBounds (column.getX(), top, column.getWidth(), height);
        area.removeFromLeft (gap);
    }
}

void PresetBrowserComponent::layOutMiddleGroup (juce::Rectangle<int> area, int top, int height)
{
    // Example: a rest width of 638 gives middleWidth 598 and a selector clamped from 446 to 350.
    // The group is then 502 wide, and x starts 20 + 48 px into the area.
    const auto middleWidth = juce::jmax (0, area.getWidth() - 2 * middleMargin);
    const auto selectorWidth = juce::jlimit (minSelectorWidth, maxSelectorWidth, middleWidth - fixedMiddleWidth);
    const auto groupWidth = selectorWidth + fixedMiddleWidth;
    // When the 80 px minimum selector makes the group wider than middleWidth, the offset goes
    // negative and the group extends past both margins equally.
    auto x = area.getX() + middleMargin + (middleWidth - groupWidth) / 2;

    const std::pair<juce::Component*, int> columns[] {
        { saveButton.get(), squareButtonWidth }, { loadButton.get(), squareButtonWidth },
        { previousButton.get(), arrowButtonWidth }, { &presetSelector, selectorWidth }, { nextButton.get(), arrowButtonWidth }
    };

    for (const auto& [control, width] : columns)
    {
        control->setBounds (x, top, width, height);
        x += width + gap;
    }
}
}
