/*
 * Parses the two embedded Inter font files into typefaces and builds sized fonts from them.
 */
#include "gui/Fonts.h"

#include <TarnwhelmBinaryData.h>

namespace Tarnwhelm::Fonts
{
juce::Typeface::Ptr regularTypeface()
{
    // A function-local static is created on the first call and shared afterwards; C++11 makes that
    // first initialisation thread-safe.
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (TarnwhelmBinaryData::InterRegular_ttf,
                                                                         (size_t) TarnwhelmBinaryData::InterRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr boldTypeface()
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (TarnwhelmBinaryData::InterBold_ttf,
                                                                         (size_t) TarnwhelmBinaryData::InterBold_ttfSize);
    return typeface;
}

juce::Font regular (float height)
{
    return juce::Font (regularTypeface()).withHeight (height);
}

juce::Font bold (float height)
{
    return juce::Font (boldTypeface()).withHeight (height);
}

juce::Font sectionTitle()
{
    // Section titles are bold at 12.5 with slightly widened letter spacing.
    return bold (12.5f).withExtraKerningFactor (0.06f);
}
}
