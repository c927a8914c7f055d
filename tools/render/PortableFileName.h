#pragma once

#include <juce_core/juce_core.h>

namespace Tarnwhelm
{
/** The name as one path part that Windows accepts too, so a folder of results can be copied to
    any machine: each of <>:"/\|?* and control characters becomes '_', a trailing dot or space
    becomes '_', and a reserved device name (CON, NUL, COM1, ...) gets '_' after its stem. */
juce::String makePortableFileName (const juce::String& name);
}
