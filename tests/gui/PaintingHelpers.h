#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace Tarnwhelm::Testing
{
/** Paints a component, children included, over a solid background with the software renderer. */
inline juce::Image paintOver (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, true);
    return image;
}

/** The largest difference of one colour channel (alpha ignored). */
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return channelDistance (actual, expected) <= tolerance;
}

/** Counts the pixels of a region within a tolerance of a colour. */
inline int countPixelsNear (const juce::Image& image, juce::Rectangle<int> region, juce::Colour colour, int tolerance = 24)
{
    int count = 0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, tolerance))
                ++count;

    return count;
}

/** Counts the pixels of a region further than the tolerance from a colour. */
inline int countPixelsDiffering (const juce::Image& image, juce::Rectangle<int> region, juce::Colour colour, int tolerance = 3)
{
    return region.getWidth() * region.getHeight() - countPixelsNear (image, region, colour, tolerance);
}

/** Counts the pixels of a region that differ between two pictures of the same size. */
inline int countPixelsChanged (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> region)
{
    int count = 0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (! isNear (after.getPixelAt (x, y), before.getPixelAt (x, y)))
                ++count;

    return count;
}

/** A left-button mouse event on a component, as the component would receive it. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> mouseDownPosition, juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             modifiers.withFlags (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, mouseDownPosition, now, 1, false };
}

/** Where the PNG sheets for people to look at go. */
inline juce::File testOutputFolder()
{
    const juce::File folder (TARNWHELM_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}
}
