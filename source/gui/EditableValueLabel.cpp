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
    if (slider == nullptr || isBeingEdited())
        return;

    setText (slider->getTextFromValue (slider->getValue()), juce::dontSendNotification);
}

void EditableValueLabel::editorShown (juce::TextEditor* editor)
{
    textBeforeEdit = getText();

    const auto textColour = findColour (juce::Label::textColourId);
    editor->setText (textBeforeEdit, false);
    editor->selectAll();
    editor->setJustification (getJustificationType());
    editor->setColour (juce::TextEditor::backgroundColourId, findColour (juce::Label::backgroundColourId));
    editor->setColour (juce::TextEditor::textColourId, textColour);
    editor->setColour (juce::TextEditor::highlightColourId, textColour.withAlpha (0.25f));
    editor->setColour (juce::TextEditor::highlightedTextColourId, textColour);
    editor->applyFontToAllText (getFont());
}

void EditableValueLabel::textWasEdited()
{
    if (slider == nullptr)
        return;

    const auto typed = getText().trim();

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

    updateFromSlider();
}
}
