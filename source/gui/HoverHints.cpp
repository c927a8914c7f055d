/*
 * Keeps (component address, text) pairs in the order added, without owning the components. find
 * scans them in order and returns the first match, so a duplicate add never replaces a hint.
 */
#include "gui/HoverHints.h"

namespace Tarnwhelm
{
void HoverHints::add (const juce::Component& component, const juce::String& hint)
{
    hints.emplace_back (&component, hint);
}

void HoverHints::addKnob (const juce::Component& component, const juce::String& hint)
{
    add (component, hint + dragSuffix);
}

const juce::String* HoverHints::find (const juce::Component* component) const
{
    for (const auto& [owner, hint] : hints)
        if (owner == component)
            return &hint;

    // A pointer returned earlier may dangle after a later add, because the vector can reallocate.
    return nullptr;
}
}
