#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Tarnwhelm
{
/** The two embedded Inter typefaces; every text of the GUI is drawn through these helpers. */
namespace Fonts
{
    /** Inter Regular, parsed once per process. */
    juce::Typeface::Ptr regularTypeface();

    /** Inter Bold, parsed once per process. */
    juce::Typeface::Ptr boldTypeface();

    juce::Font regular (float height);
    juce::Font bold (float height);

    /** The font of the section and band titles. */
    juce::Font sectionTitle();
}
}
