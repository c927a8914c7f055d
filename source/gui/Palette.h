/*
 * Defines the editor's colours as named constants in one namespace, plus an array that maps band
 * index to colour. Each is an inline const variable, so the header can be included in many source
 * files while each colour keeps a single definition for the whole program. Drawing code such as
 * the level meter and the preset strip reads them directly.
 */
#pragma once

#include "dsp/BandLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Tarnwhelm
{
/** Every colour of the editor. Nothing else in the GUI defines a colour. */
namespace Palette
{
    /* Each literal is packed for juce::Colour as 0xAARRGGBB, and every one here has full alpha. */
    inline const juce::Colour background    { 0xff11161c };
    inline const juce::Colour panel         { 0xff171e26 };
    inline const juce::Colour panelTop      { 0xff27323d };
    inline const juce::Colour panelBottom   { 0xff1c252e };
    inline const juce::Colour outline       { 0xff2a3540 };
    inline const juce::Colour knobTrack     { 0xff2a353e };
    inline const juce::Colour accent        { 0xff65ddcd };
    inline const juce::Colour accentDim     { 0xff287d79 };
    inline const juce::Colour textPrimary   { 0xffe2e2ec };
    inline const juce::Colour textBright    { 0xffeaecf2 };
    inline const juce::Colour textSecondary { 0xff9aaab9 };
    inline const juce::Colour textDisabled  { 0xff687988 };
    inline const juce::Colour solo          { 0xfff59e0b };
    inline const juce::Colour mute          { 0xffef4444 };

    /* bandColours lists these four in index order. A BandLayout::numBands below four would not
       compile, and a larger one would leave trailing entries default-constructed. */
    inline const juce::Colour bandLow     { 0xff77cda5 };
    inline const juce::Colour bandLowMid  { 0xff79ade5 };
    inline const juce::Colour bandHighMid { 0xffb79ade };
    inline const juce::Colour bandHigh    { 0xffe3aa77 };

    inline const juce::Colour meterGreen { 0xff57bfb2 };
    inline const juce::Colour meterAmber { 0xffdab575 };
    inline const juce::Colour meterRed   { 0xffe57570 };
    inline const juce::Colour meterTrack { 0xff293540 };

    inline const juce::Colour handleFill  { 0xff1b232c };
    inline const juce::Colour linearTrack { 0xff111111 };
    inline const juce::Colour linearThumb { 0xff444444 };

    inline const juce::Colour knobLight    { 0xff3b4853 };
    inline const juce::Colour knobLightHot { 0xff47535e };
    inline const juce::Colour knobMid      { 0xff29353f };
    inline const juce::Colour knobMidHot   { 0xff303c47 };
    inline const juce::Colour knobDark     { 0xff192129 };
    inline const juce::Colour knobDarkHot  { 0xff202932 };

    /** The band colours by band index, LOW to HIGH. */
    inline const std::array<juce::Colour, BandLayout::numBands> bandColours { bandLow, bandLowMid, bandHighMid, bandHigh };
}
}
