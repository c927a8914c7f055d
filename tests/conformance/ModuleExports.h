#pragma once

#include <juce_core/juce_core.h>

namespace Tarnwhelm::Conformance
{
/** The defined global symbols that the shared libraries inside a bundle offer to the process
    that loads them, sorted; read with nm. On failure, the error says why and the list is empty. */
juce::StringArray findExportedSymbols (const juce::File& bundle, juce::String& error);
}
