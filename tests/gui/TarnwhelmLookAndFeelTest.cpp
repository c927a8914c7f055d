/*
 * Checks the plug-in's visual theme: the embedded Inter typefaces are created once and shared by
 * the font helpers, the look-and-feel resolves every requested font to them and sets the palette's
 * colour IDs, and label styling and popup menu sizing follow fixed numbers. Two local helpers draw
 * a fixed string into an offscreen image and compare images pixel by pixel. Font substitution is
 * therefore proven by what is actually drawn, not only by which typeface object comes back.
 */
#include "gui/Fonts.h"
#include "gui/Palette.h"
#include "gui/TarnwhelmLookAndFeel.h"
#include "gui/PaintingHelpers.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    // Draws the sample string in white into a 200×40 ARGB image that starts cleared to
    // transparent, so two calls differ only where the fonts draw differently; the software image
    // type keeps rendering on the CPU, and the final false means overflowing text is not shortened
    // with an ellipsis.
    juce::Image drawText (const juce::Font& font)
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("Tarnwhelm 12.5 dB", image.getBounds(), juce::Justification::centredLeft, false);
        return image;
    }

    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        // Walks only a's size; callers pass two images from drawText, which always share 200×40,
        // and the first differing pixel ends the scan.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

TEST (Fonts, EmbeddedTypefacesAreInterRegularAndBold)
{
    EXPECT_EQ (Fonts::regularTypeface()->getName(), "Inter");
    EXPECT_EQ (Fonts::regularTypeface()->getStyle(), "Regular");
    EXPECT_EQ (Fonts::boldTypeface()->getName(), "Inter");
    EXPECT_EQ (Fonts::boldTypeface()->getStyle(), "Bold");
    // Two calls give the same pointer, so the typeface is built once and shared rather than
    // rebuilt per request.
    EXPECT_EQ (Fonts::regularTypeface().get(), Fonts::regularTypeface().get());
}

TEST (Fonts, HelpersWrapTheSharedTypefacesAtTheRequestedHeight)
{
    EXPECT_EQ (Fonts::regular (13.0f).getTypefacePtr().get(), Fonts::regularTypeface().get());
    EXPECT_FLOAT_EQ (Fonts::regular (13.0f).getHeight(), 13.0f);
    EXPECT_EQ (Fonts::bold (16.0f).getTypefacePtr().get(), Fonts::boldTypeface().get());

    const auto title = Fonts::sectionTitle();
    EXPECT_EQ (title.getTypefacePtr().get(), Fonts::boldTypeface().get());
    EXPECT_FLOAT_EQ (title.getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (title.getExtraKerningFactor(), 0.06f);
}

TEST (TarnwhelmLookAndFeel, AnyFontNameResolvesToInter)
{
    TarnwhelmLookAndFeel lookAndFeel;
    // No system has this family, so a match can only come from the look-and-feel ignoring the
    // name; the bold flag alone picks the typeface, and a font given only a height resolves to the
    // regular one.
    const juce::Font requested ("Some Family Nobody Has", 14.0f, juce::Font::plain);

    EXPECT_EQ (lookAndFeel.getTypefaceForFont (requested).get(), Fonts::regularTypeface().get());
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (requested.boldened()).get(), Fonts::boldTypeface().get());
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f)).get(), Fonts::regularTypeface().get());
}

TEST (TarnwhelmLookAndFeel, TextInAForeignFontRendersInInterWhenInstalled)
{
    TarnwhelmLookAndFeel lookAndFeel;
    // As the default, this look-and-feel answers the typeface lookup for text drawn with an
    // unknown family.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    const auto foreignRegular = drawText (juce::Font ("Unheard Of Sans", 20.0f, juce::Font::plain));
    const auto foreignBold = drawText (juce::Font ("Unheard Of Sans", 20.0f, juce::Font::bold));

    // Cleared before the local look-and-feel is destroyed, so the default never points at a dead
    // object; the reference images below use the embedded typefaces directly and need nothing
    // installed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    EXPECT_TRUE (sameImages (foreignRegular, drawText (Fonts::regular (20.0f))));
    EXPECT_TRUE (sameImages (foreignBold, drawText (Fonts::bold (20.0f))));
    // Regular and bold must draw differently, or the two equality checks above could pass with a
    // single typeface.
    EXPECT_FALSE (sameImages (foreignRegular, foreignBold));
}

TEST (TarnwhelmLookAndFeel, SetsThePaletteColourIdsAndKeepsTheDarkSchemeForOthers)
{
    TarnwhelmLookAndFeel lookAndFeel;
    juce::LookAndFeel_V4 darkScheme;

    const std::pair<int, juce::Colour> expected[] {
        { juce::ResizableWindow::backgroundColourId, juce::Colour (0xff11161c) },
        { juce::Label::textColourId, juce::Colour (0xffe2e2ec) },
        { juce::Slider::textBoxTextColourId, juce::Colour (0xffeaecf2) },
        { juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000) },
        { juce::Slider::rotarySliderFillColourId, juce::Colour (0xff65ddcd) },
        { juce::ComboBox::textColourId, juce::Colour (0xffe2e2ec) },
        { juce::ComboBox::backgroundColourId, juce::Colour (0xff171e26) },
        { juce::ComboBox::outlineColourId, juce::Colour (0xff2a3540) },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xff171e26) },
        { juce::PopupMenu::textColourId, juce::Colour (0xffe2e2ec) },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff287d79) },
        { juce::TextButton::buttonColourId, juce::Colour (0xff171e26) },
        { juce::TextButton::textColourOffId, juce::Colour (0xff9aaab9) },
        { juce::TextButton::textColourOnId, juce::Colour (0xffeaecf2) },
    };

    for (const auto& [colourId, colour] : expected)
        EXPECT_EQ (lookAndFeel.findColour (colourId), colour) << "colour id " << colourId;

    // These IDs are left to the base scheme and must equal what a default-constructed
    // LookAndFeel_V4 reports.
    for (int untouched : { (int) juce::TextEditor::outlineColourId, (int) juce::TextEditor::focusedOutlineColourId,
                           (int) juce::PopupMenu::highlightedTextColourId })
        EXPECT_EQ (lookAndFeel.findColour (untouched), darkScheme.findColour (untouched)) << "colour id " << untouched;
}

TEST (TarnwhelmLookAndFeel, PaletteAlphaConventions)
{
    // Worked rounding: 0.12 × 255 = 30.6 gives 0x1f (31), 0.7 × 255 = 178.5 gives 0xb2 (178) and
    // 0.3 × 255 = 76.5 gives 0x4c (76), so the exact bytes depend on how halves round.
    EXPECT_EQ (Palette::accent.withAlpha (0.12f).getAlpha(), 0x1f);
    EXPECT_EQ (Palette::accent.withAlpha (0.7f).getAlpha(), 0xb2);
    EXPECT_EQ (Palette::accent.withAlpha (0.3f).getAlpha(), 0x4c);
    EXPECT_EQ (Palette::bandColours[2], juce::Colour (0xffb79ade));
}

TEST (TarnwhelmLookAndFeel, StyleParameterLabelsAndLaterFontsWin)
{
    juce::Label caption, value;
    styleParameterLabels (caption, value);

    EXPECT_EQ (caption.getFont().getTypefacePtr().get(), Fonts::regularTypeface().get());
    EXPECT_FLOAT_EQ (caption.getFont().getHeight(), 13.0f);
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), Palette::textSecondary);
    EXPECT_EQ (value.getFont().getTypefacePtr().get(), Fonts::boldTypeface().get());
    EXPECT_FLOAT_EQ (value.getFont().getHeight(), 16.0f);
    EXPECT_TRUE ((bool) value.getProperties()["parameterValue"]);

    // A font set after styling replaces the styled one, so per-label overrides keep working.
    value.setFont (Fonts::bold (20.0f));
    EXPECT_FLOAT_EQ (value.getFont().getHeight(), 20.0f);
}

TEST (TarnwhelmLookAndFeel, IdealPopupMenuItemSize)
{
    TarnwhelmLookAndFeel lookAndFeel;
    const auto longText = juce::String ("A very long preset name that needs more than the minimum width");

    struct Case { juce::String text; bool separator; int standardHeight; int width; int height; };
    // Each case gives text, separator flag, the standard height passed in, and the expected size:
    // short items get at least 204 × 30, a larger standard height such as 34 is kept, a separator
    // is 10 tall, and long text is measured in bold 14 plus 72.
    const Case cases[] {
        { "Init", false, 20, 204, 30 },
        { "Init", false, 34, 204, 34 },
        { {}, true, 24, 204, 10 },
        { longText, false, 24, (int) std::ceil (Fonts::bold (14.0f).getStringWidthFloat (longText)) + 72, 30 },
    };

    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        lookAndFeel.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, width, height);
        EXPECT_EQ (width, c.width) << c.text;
        EXPECT_EQ (height, c.height) << c.text;
    }

    // Confirms the long case really exceeds the 204 minimum, so it tests the measured width and
    // not the floor.
    EXPECT_GT (cases[3].width, 204);
}
}
