/*
 * Checks the embedded SVG icon texts and the IconButton that draws them. A shared table pairs each
 * icon's text and byte count with the path data and join style expected for each of its paths. One
 * test parses every text as XML and compares its attributes to the table. The others build a
 * 48-pixel button through ShownIcon, paint it over the panel colour and inspect pixels.
 * strongestInk reduces each image to the one pixel furthest from the panel, so colour checks do
 * not depend on how thin strokes are antialiased.
 */
#include "gui/IconButton.h"
#include "gui/Icons.h"
#include "gui/Palette.h"
#include "gui/TarnwhelmLookAndFeel.h"
#include "gui/PaintingHelpers.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    // One row of the icon table: a name used only in failure messages, the svg text and its
    // length, and for each path its expected d attribute and whether it carries a round
    // stroke-linejoin.
    struct IconCase
    {
        const char* name;
        const char* svg;
        size_t size;
        std::vector<std::pair<const char*, bool>> paths; // d attribute, round joins
    };

    const std::vector<IconCase>& iconCases()
    {
        // Function-local static, so the table is built on first use and shared by every test; the
        // tests that take front() get the document icon.
        static const std::vector<IconCase> cases {
            { "document", Icons::document, Icons::documentSize,
              { { "M10 4 L10 28 L24 28 L24 10 L18 4 Z", true }, { "M18 4 L18 10 L24 10", true } } },
            { "download", Icons::download, Icons::downloadSize,
              { { "M16 6 L16 20", false }, { "M11 16 L16 21 L21 16", true }, { "M7 24 L7 26 L25 26 L25 24", true } } },
            { "redo", Icons::redo, Icons::redoSize,
              { { "M20 7 L26 13 L20 19", true }, { "M26 13 L14 13 C7 13 7 26 16 26", false } } },
            { "chevronLeft", Icons::chevronLeft, Icons::chevronLeftSize, { { "M20 6 L10 16 L20 26", true } } },
            { "upload", Icons::upload, Icons::uploadSize,
              { { "M16 20 L16 6", false }, { "M11 10 L16 5 L21 10", true }, { "M7 24 L7 26 L25 26 L25 24", true } } },
            { "undo", Icons::undo, Icons::undoSize,
              { { "M12 7 L6 13 L12 19", true }, { "M6 13 L18 13 C25 13 25 26 16 26", false } } },
            { "chevronRight", Icons::chevronRight, Icons::chevronRightSize, { { "M12 6 L22 16 L12 26", true } } },
        };
        return cases;
    }

    // Pairs a look-and-feel with a button. lookAndFeel is declared first, so it is built before
    // the button and destroyed after it, and the destructor detaches it from the button before
    // either goes.
    struct ShownIcon
    {
        explicit ShownIcon (const IconCase& icon) : button (icon.svg, icon.size)
        {
            button.setLookAndFeel (&lookAndFeel);
            // The margin test below reads its bands against this 48x48 size.
            button.setBounds (0, 0, 48, 48);
        }

        ~ShownIcon() { button.setLookAndFeel (nullptr); }

        // Each call paints afresh over the panel colour, so a state change made between calls
        // shows in the next image.
        juce::Image paint() { return Testing::paintOver (button, Palette::panel); }

        TarnwhelmLookAndFeel lookAndFeel;
        IconButton button;
    };

    /** The pixel of the image furthest from the background. */
    juce::Colour strongestInk (const juce::Image& image)
    {
        // Starts at the background, so an image with no ink returns the panel colour itself; the
        // strict comparison keeps the first of equally distant pixels in row-major order.
        auto strongest = Palette::panel;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (Testing::channelDistance (image.getPixelAt (x, y), Palette::panel) > Testing::channelDistance (strongest, Palette::panel))
                    strongest = image.getPixelAt (x, y);

        return strongest;
    }
}

TEST (Icons, EachTextHoldsItsPathsWithTheSharedStrokeAttributes)
{
    for (const auto& icon : iconCases())
    {
        // The length is passed explicitly, and the next check ties it to strlen, so the stored
        // size must cover exactly the characters before the terminator.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (icon.svg, (int) icon.size));
        ASSERT_NE (xml, nullptr) << icon.name;
        EXPECT_EQ (icon.size, std::strlen (icon.svg)) << icon.name;
        EXPECT_TRUE (xml->hasTagName ("svg")) << icon.name;
        EXPECT_EQ (xml->getStringAttribute ("xmlns"), "http://www.w3.org/2000/svg") << icon.name;
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 32 32") << icon.name;
        // ASSERT rather than EXPECT, because the loop indexes icon.paths by child index and would
        // read past the vector if the counts differed.
        ASSERT_EQ (xml->getNumChildElements(), (int) icon.paths.size()) << icon.name;

        for (int i = 0; i < xml->getNumChildElements(); ++i)
        {
            const auto* path = xml->getChildElement (i);
            EXPECT_TRUE (path->hasTagName ("path"));
            EXPECT_EQ (path->getStringAttribute ("d"), icon.paths[(size_t) i].first) << icon.name;
            EXPECT_EQ (path->getStringAttribute ("fill"), "none");
            EXPECT_EQ (path->getStringAttribute ("stroke"), "#FFFFFF");
            EXPECT_EQ (path->getStringAttribute ("stroke-width"), "2");
            EXPECT_EQ (path->getStringAttribute ("stroke-linecap"), "round");
            // Paths marked false in the table, such as the straight shafts of download and upload,
            // must carry no join attribute at all; where one is expected its value is checked
            // next.
            EXPECT_EQ (path->hasAttribute ("stroke-linejoin"), icon.paths[(size_t) i].second) << icon.name << " path " << i;

            if (icon.paths[(size_t) i].second)
                EXPECT_EQ (path->getStringAttribute ("stroke-linejoin"), "round");
        }
    }
}

TEST (IconButton, DrawsEachIconInTheStateColour)
{
    for (const auto& icon : iconCases())
    {
        ShownIcon shown (icon);
        // Idle ink must come within 4 per channel of textSecondary; the next two checks expect
        // accent on hover and textBright when pressed.
        EXPECT_TRUE (Testing::isNear (strongestInk (shown.paint()), Palette::textSecondary, 4)) << icon.name;

        // setState changes the look without any mouse input, and the next paint() picks it up.
        shown.button.setState (juce::Button::buttonOver);
        EXPECT_TRUE (Testing::isNear (strongestInk (shown.paint()), Palette::accent, 4)) << icon.name;

        shown.button.setState (juce::Button::buttonDown);
        EXPECT_TRUE (Testing::isNear (strongestInk (shown.paint()), Palette::textBright, 4)) << icon.name;
    }
}

TEST (IconButton, DisabledIconIsDrawnAtThirtyFivePercent)
{
    ShownIcon shown (iconCases().front());
    shown.button.setEnabled (false);

    // textSecondary at 35% alpha composited over the panel: the colour the densest pixel of a
    // disabled stroke should reach, checked within 3 per channel.
    const auto expected = Palette::panel.overlaidWith (Palette::textSecondary.withMultipliedAlpha (0.35f));
    EXPECT_TRUE (Testing::isNear (strongestInk (shown.paint()), expected, 3));
}

TEST (IconButton, IconStaysInsideAnEightPixelMargin)
{
    ShownIcon shown (iconCases().front());
    const auto image = shown.paint();
    // Area of the region minus the pixels within 2 per channel of the panel, so it counts the
    // inked pixels.
    const auto inkOutside = [&image] (juce::Rectangle<int> region)
    {
        return region.getWidth() * region.getHeight() - Testing::countPixelsNear (image, region, Palette::panel, 2);
    };

    // Rows 0 to 6 at the top and 41 to 47 at the bottom must hold no ink, while the 32x32 square
    // from (8, 8) must hold more than 50 inked pixels, so the icon is drawn and drawn inside.
    EXPECT_EQ (inkOutside ({ 0, 0, 48, 7 }), 0);
    EXPECT_EQ (inkOutside ({ 0, 41, 48, 7 }), 0);
    EXPECT_GT (inkOutside ({ 8, 8, 32, 32 }), 50);
}

TEST (IconButton, UnparsableDataDrawsOnlyTheBackground)
{
    TarnwhelmLookAndFeel lookAndFeel;
    // 12 is the byte count of the text, which is not XML at all.
    IconButton button ("not an image", 12);
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 48, 48);

    const auto image = Testing::paintOver (button, Palette::panel);
    button.setLookAndFeel (nullptr);
    // Tolerance 0: all 48 * 48 = 2304 pixels must match the panel exactly, so nothing but the
    // background is drawn.
    EXPECT_EQ (Testing::countPixelsNear (image, image.getBounds(), Palette::panel, 0), 48 * 48);
}
}
