/*
 * Lets the user type into a knob's value read-out. The label mirrors its slider's formatted text.
 * The inline editor opens styled like the label, with the current text selected. On commit the
 * slider parses the typed text and the value is applied inside a drag-notification scope. Text
 * with no digit, or that parses to a non-finite number, brings back the previous read-out instead.
 */
#include "gui/EditableValueLabel.h"

#include "gui/ModifierAwareSlider.h"

#include <cmath>

namespace Tarnwhelm
{
EditableValueLabel::EditableValueLabel()
    : juce::Label ({}, {})
{
}

void EditableValueLabel::updateFromSlider()
{
    // Skipped while editing, so an update from a timer or parameter cannot overwrite what the user
    // is typing.
    if (slider == nullptr || isBeingEdited())
        return;

    setText (slider->getTextFromValue (slider->getValue()), juce::dontSendNotification);
}

void EditableValueLabel::editorShown (juce::TextEditor* textEditor)
{
    // Saved so that a rejected entry can be put back.
    textBeforeEdit = getText();

    const auto textColour = findColour (juce::Label::textColourId);
    textEditor->setText (textBeforeEdit, false);
    textEditor->selectAll();
    textEditor->setJustification (getJustificationType());
    textEditor->setColour (juce::TextEditor::backgroundColourId, findColour (juce::Label::backgroundColourId));
    textEditor->setColour (juce::TextEditor::textColourId, textColour);
    textEditor->setColour (juce::TextEditor::highlightColourId, textColour.withAlpha (0.25f));
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, textColour);
    textEditor->applyFontToAllText (getFont());
}

void EditableValueLabel::textWasEdited()
{
    if (slider == nullptr)
        return;

    const auto typed = getText().trim();

    // Empty or purely alphabetic input, such as "abc", is rejected before the slider ever parses
    // it.
    if (! typed.containsAnyOf ("0123456789"))
    {
        restoreTextBeforeEdit();
        return;
    }

    const auto value = slider->getValueFromText (typed);

    if (! std::isfinite (value))
    {
        restoreTextBeforeEdit();
        return;
    }

    commitValue (value);
}

void EditableValueLabel::restoreTextBeforeEdit()
{
    setText (textBeforeEdit, juce::dontSendNotification);
}

void EditableValueLabel::commitValue (double value)
{
    {
        // The attachment turns the drag notification into one begin/end gesture for the host.
        const juce::Slider::ScopedDragNotification gesture (*slider);
        slider->setValue (value, juce::sendNotificationSync);
    }

    // Reads the slider back, so the label shows the value as the slider formats and limits it, not
    // the raw typed text.
    updateFromSlider();
}
}
