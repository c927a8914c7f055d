#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace Tarnwhelm
{
/** The hover hints of a section's controls, looked up by the component the mouse entered. */
class HoverHints
{
public:
    /** Appended to the hints of every knob. */
    static inline const juce::String dragSuffix { "  /  Drag up/down  /  Shift: fine  /  Double-click: reset" };

    void add (const juce::Component&, const juce::String& hint);

    /** Adds a knob's hint, followed by the drag suffix. */
    void addKnob (const juce::Component&, const juce::String& hint);

    /** The hint of a component, or nullptr when it has none. */
    const juce::String* find (const juce::Component*) const;

private:
    std::vector<std::pair<const juce::Component*, juce::String>> hints;
};
}
