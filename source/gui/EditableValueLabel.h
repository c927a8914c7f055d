#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tarnwhelm
{
class ModifierAwareSlider;

/** The read-out of a knob's value; a double-click lets the user type a new value, which is
    committed to the knob as one host gesture. */
class EditableValueLabel : public juce::Label
{
public:
    EditableValueLabel();

    /** Shows the knob's current value in its parameter's own format, unless being edited. */
    void updateFromSlider();

    /** The knob this label shows; set by the owner, which keeps both alive together. */
    ModifierAwareSlider* slider = nullptr;

protected:
    void editorShown (juce::TextEditor*) override;
    void textWasEdited() override;

private:
    void restoreTextBeforeEdit();
    void commitValue (double value);

    juce::String textBeforeEdit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableValueLabel)
};
}
