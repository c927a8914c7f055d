/*
 * Parses the SVG once, then makes the hover and pressed icons as copies with white swapped for a
 * state colour. paintButton draws the look-and-feel background and then the icon chosen by
 * iconFor.
 */
#include "gui/IconButton.h"

#include "gui/Palette.h"

namespace Tarnwhelm
{
namespace
{
    std::unique_ptr<juce::Drawable> recoloured (const juce::Drawable& icon, juce::Colour colour)
    {
        auto copy = icon.createCopy();
        copy->replaceColour (juce::Colours::white, colour);
        return copy;
    }
}

IconButton::IconButton (const char* svgData, size_t svgSize)
    : normalIcon (juce::Drawable::createFromImageData (svgData, svgSize))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // If the data does not parse, no icons exist and only the background is drawn.
    if (normalIcon == nullptr)
        return;

    hoverIcon = recoloured (*normalIcon, Palette::accent);
    pressedIcon = recoloured (*normalIcon, Palette::textBright);
    // Runs last because both copies must be taken while the original is still white; after this
    // swap, replaceColour on white would find nothing.
    normalIcon->replaceColour (juce::Colours::white, Palette::textSecondary);
}

IconButton::~IconButton() = default;

void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto* icon = iconFor (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (icon == nullptr)
        return;

    // Insets 8 px on each side, clamped to zero for small buttons; a 40 x 32 button gets a 24 x 16
    // icon area at (8, 8).
    const auto iconArea = juce::Rectangle<int> (8, 8, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - 16));
    icon->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::centred, isEnabled() ? 1.0f : disabledOpacity);
}

const juce::Drawable* IconButton::iconFor (bool highlighted, bool down) const
{
    // Pressed takes priority over hover and focus.
    if (down)
        return pressedIcon.get();

    // Passing true also counts focus held by a child, so keyboard focus shows the hover colour.
    if (highlighted || hasKeyboardFocus (true))
        return hoverIcon.get();

    return normalIcon.get();
}
}
