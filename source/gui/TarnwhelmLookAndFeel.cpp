/*
 * Supplies the plug-in's own drawing for scrollbars, buttons, popup menus, combo boxes, labels,
 * and linear and rotary sliders, using the shared palette and fonts. Small free helpers build the
 * geometry with angles measured clockwise from twelve o'clock, matching JUCE's arcs, so
 * pointOnCircle, arcPath and angleOfValue agree. Components pass extra intent through their
 * properties. A button's buttonRoleProperty picks its colour, and styleParameterLabels marks a
 * value label so drawLabel draws its number and unit in two fonts. Rotary knobs decide from the
 * slider's range whether to draw step dots or a zero mark.
 */
#include "gui/TarnwhelmLookAndFeel.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"
#include "gui/ValueAndUnit.h"

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    // Curved joins and rounded caps, used for knob pointers, arcs and menu marks.
    juce::PathStrokeType roundedStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    /** The point at an angle (0 at twelve o'clock, clockwise) and radius around a centre. */
    juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
    {
        // Screen y grows downward: angle 0 gives (cx, cy − r), and angle π/2 gives (cx + r, cy).
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    juce::Path arcPath (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
    {
        juce::Path arc;
        // JUCE arcs use the same clockwise-from-twelve angles as pointOnCircle, so arcs and radial
        // lines meet at equal angles.
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
        return arc;
    }

    juce::Path radialLine (juce::Point<float> centre, float innerRadius, float outerRadius, float angle)
    {
        juce::Path line;
        line.startNewSubPath (pointOnCircle (centre, innerRadius, angle));
        line.lineTo (pointOnCircle (centre, outerRadius, angle));
        return line;
    }

    juce::Path polyline (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path path;
        // Needs at least one point, since the first is read without a check; each caller here
        // passes three.
        path.startNewSubPath (*points.begin());

        for (auto point = points.begin() + 1; point != points.end(); ++point)
            path.lineTo (*point);

        return path;
    }

    void fillDot (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }

    float angleOfValue (juce::Slider& slider, double value, float startAngle, float endAngle)
    {
        // Goes through the slider's own value-to-proportion mapping, so a skewed range places
        // angles where the slider puts its values. For a linear −12 to 12 range, 0 maps halfway
        // between the two angles.
        return startAngle + (float) slider.valueToProportionOfLength (value) * (endAngle - startAngle);
    }

    bool isBipolar (const juce::Slider& slider)
    {
        // True only when the range strictly spans zero: −24 to 24 is bipolar, while 0 to 24 is
        // not.
        return slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    }

    bool isStepped (const juce::Slider& slider)
    {
        // Integer steps from 0 up to at most 8, so a knob with such a range gets at most nine
        // dots.
        return slider.getInterval() == 1.0 && slider.getMaximum() <= 8.0 && slider.getMinimum() == 0.0;
    }

    bool isHot (const juce::Component& component)
    {
        // Focus counts when it sits on the component or any of its children.
        return component.isMouseOverOrDragging() || component.hasKeyboardFocus (true);
    }

    void drawKnobBody (juce::Graphics& g, juce::Rectangle<float> box, bool hot)
    {
        // A soft shadow 2 px wider and shifted down, then a darker one offset 1.5 px, before the
        // body covers all but their lower edges.
        const auto shadowSize = juce::jmax (0.0f, box.getWidth() + 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        g.fillEllipse (box.getX() - 1.0f, box.getY() + 2.0f, shadowSize, shadowSize);
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillEllipse (box.translated (0.0f, 1.5f));

        juce::ColourGradient body (hot ? Palette::knobLightHot : Palette::knobLight, box.getTopLeft(),
                                   hot ? Palette::knobDarkHot : Palette::knobDark, box.getBottomRight(), false);
        body.addColour (0.45, hot ? Palette::knobMidHot : Palette::knobMid);
        g.setGradientFill (body);
        g.fillEllipse (box);

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.2f), box.getTopLeft(),
                                                 juce::Colours::black.withAlpha (0.35f), box.getBottomRight(), false));
        // Inset by half the 0.8 px stroke so the rim stays inside the box.
        const auto rimSize = juce::jmax (0.0f, box.getWidth() - 0.8f);
        g.drawEllipse (box.getX() + 0.4f, box.getY() + 0.4f, rimSize, rimSize, 0.8f);
    }

    void drawStepDots (juce::Graphics& g, juce::Slider& slider, juce::Point<float> centre, float radius,
                       float startAngle, float endAngle, juce::Colour accent)
    {
        // Rounded so a value between steps lights the nearest dot.
        const auto current = juce::roundToInt (slider.getValue());

        // One dot per integer from 0 to the maximum, so a 0 to 4 range draws five.
        for (int step = 0; step <= (int) slider.getMaximum(); ++step)
        {
            const auto point = pointOnCircle (centre, radius, angleOfValue (slider, step, startAngle, endAngle));
            const auto isCurrent = step == current;
            g.setColour (isCurrent ? accent : Palette::textSecondary.withAlpha (0.45f));
            fillDot (g, point, isCurrent ? 2.5f : 1.7f);
        }
    }

    void drawKnobPointer (juce::Graphics& g, juce::Point<float> centre, float knobRadius, float angle, juce::Colour colour)
    {
        // The pointer runs from 22% of the knob radius to 4 px inside its edge; a thicker dark
        // copy 0.6 px lower is stroked first as its shadow.
        const auto pointer = radialLine (centre, 0.22f * knobRadius, knobRadius - 4.0f, angle);
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.strokePath (pointer, roundedStroke (3.0f), juce::AffineTransform::translation (0.0f, 0.6f));
        g.setColour (colour);
        g.strokePath (pointer, roundedStroke (2.0f));
    }

    void drawHorizontalLine (juce::Graphics& g, int y, int left, int right)
    {
        // One pixel high; callers check that right lies beyond left before calling.
        g.fillRect (left, y, right - left, 1);
    }

    void drawPopupItemMarks (juce::Graphics& g, juce::Point<float> centre, bool hasSubMenu, bool isTicked)
    {
        const auto bx = centre.x;
        const auto by = centre.y;

        // A submenu chevron takes precedence over a tick when both apply.
        if (hasSubMenu)
            g.strokePath (polyline ({ { bx - 2.0f, by - 3.5f }, { bx + 1.5f, by }, { bx - 2.0f, by + 3.5f } }),
                          roundedStroke (1.5f));
        else if (isTicked)
            g.strokePath (polyline ({ { bx - 4.0f, by }, { bx - 1.0f, by + 3.0f }, { bx + 5.0f, by - 3.0f } }),
                          roundedStroke (1.5f));
    }

    // Priority: disabled, then ticked, then highlighted, then the item's own colour, then the
    // default text colour.
    juce::Colour popupItemColour (bool isActive, bool isHighlighted, bool isTicked, const juce::Colour* textColour)
    {
        if (! isActive)
            return Palette::textDisabled;

        if (isTicked)
            return Palette::accent;

        if (isHighlighted)
            return Palette::textBright;

        return textColour != nullptr ? *textColour : Palette::textPrimary;
    }

    int ceilWidth (const juce::Font& font, const juce::String& text)
    {
        // Rounded up so areas sized from it don't clip the last glyph.
        return (int) std::ceil (font.getStringWidthFloat (text));
    }
}

TarnwhelmLookAndFeel::TarnwhelmLookAndFeel()
{
    setPaletteColours();
    // Kept as a member so getComboBoxFont and positionComboBoxText hand out the same font.
    comboBoxFont = Fonts::regular (16.0f);
}

void TarnwhelmLookAndFeel::setPaletteColours()
{
    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::Label::textColourId, Palette::textPrimary);
    setColour (juce::Slider::textBoxTextColourId, Palette::textBright);
    // juce::Colour() is fully transparent, which hides the text box outline.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour());
    setColour (juce::Slider::rotarySliderFillColourId, Palette::accent);
    setColour (juce::ComboBox::textColourId, Palette::textPrimary);
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accentDim);
    setColour (juce::TextButton::buttonColourId, Palette::panel);
    setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    setColour (juce::TextButton::textColourOnId, Palette::textBright);
}

void TarnwhelmLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                          bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                          bool isMouseOver, bool isMouseDown)
{
    // A corner radius of half the thickness makes both the track and the thumb pill-shaped.
    const auto thickness = (float) (isScrollbarVertical ? width : height);
    g.setColour (juce::Colour (0x801a1c2c));
    g.fillRoundedRectangle (juce::Rectangle<int> (x, y, width, height).toFloat(), thickness * 0.5f);

    // The thumb is inset 1 px inside the track; its opacity rises from 0.5 when idle to 0.7 when
    // hovered and 0.85 when pressed.
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x + 1, thumbStartPosition + 1, width - 2, thumbSize - 2)
                                           : juce::Rectangle<int> (thumbStartPosition + 1, y + 1, thumbSize - 2, height - 2);
    const auto thumbThickness = (float) (isScrollbarVertical ? thumb.getWidth() : thumb.getHeight());
    g.setColour (juce::Colour (0xff45b3aa).withAlpha (isMouseDown ? 0.85f : (isMouseOver ? 0.7f : 0.5f)));
    g.fillRoundedRectangle (thumb.toFloat(), thumbThickness * 0.5f);
}

juce::Typeface::Ptr TarnwhelmLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Every font this look-and-feel resolves maps to one of two typefaces, chosen only by the bold
    // flag.
    return font.isBold() ? Fonts::boldTypeface() : Fonts::regularTypeface();
}

juce::Colour TarnwhelmLookAndFeel::roleColour (const juce::Button& button)
{
    // A button without the property yields an empty string and so falls through to the accent
    // colour.
    const auto role = button.getProperties()[buttonRoleProperty].toString();

    if (role == "solo")
        return Palette::solo;

    if (role == "mute")
        return Palette::mute;

    return Palette::accent;
}

void TarnwhelmLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto isOn = button.getToggleState();
    const auto isFocused = button.hasKeyboardFocus (true);
    // The tint comes from the button's role rather than from the colour argument.
    const auto colour = roleColour (button);
    const auto innerWidth = (float) juce::jmax (0, button.getWidth() - 2);
    const auto innerHeight = (float) juce::jmax (0, button.getHeight() - 2);

    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown || isOn || isFocused)
    {
        // Tint strength is 0.22 when on, 0.18 while pressed, and 0.08 for hover or focus alone.
        g.setColour (colour.withAlpha (isOn ? 0.22f : (shouldDrawButtonAsDown ? 0.18f : 0.08f)));
        g.fillRoundedRectangle (1.0f, 1.0f, innerWidth, innerHeight, 4.0f);
    }

    if (isOn || isFocused)
    {
        g.setColour (colour);
        // A 2 px bar along the bottom marks a button that is on or has focus.
        g.fillRect (1.0f, (float) button.getHeight() - 3.0f, innerWidth, 2.0f);
    }
}

void TarnwhelmLookAndFeel::drawButtonLabel (juce::Graphics& g, juce::Button& button, juce::Colour colour)
{
    g.setFont (button.getToggleState() ? Fonts::bold (13.0f) : Fonts::regular (13.0f));
    // Disabled buttons keep their colour at 35% opacity.
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.35f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void TarnwhelmLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Toggled buttons take their role colour; otherwise hover or press brightens the text.
    const auto colour = button.getToggleState() ? roleColour (button)
                      : (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown) ? Palette::textBright
                                                                                  : Palette::textSecondary;
    drawButtonLabel (g, button, colour);
}

void TarnwhelmLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Toggles reuse the button background and draw only their label, with no tick box.
    drawButtonBackground (g, toggle, Palette::panel, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto colour = toggle.getToggleState() ? Palette::accent
                      : shouldDrawButtonAsHighlighted ? Palette::textBright
                                                      : Palette::textSecondary;
    drawButtonLabel (g, toggle, colour);
}

void TarnwhelmLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::background);

    const auto panelWidth = (float) juce::jmax (0, width - 4);
    const auto panelHeight = (float) juce::jmax (0, height - 4);
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    // The shadow is the panel shape shifted 2 px down; the panel itself is inset 2 px from each
    // edge.
    g.fillRoundedRectangle (2.0f, 4.0f, panelWidth, panelHeight, 7.0f);

    g.setGradientFill (juce::ColourGradient::vertical (Palette::panelTop, 2.0f, Palette::panelBottom, 2.0f + panelHeight));
    g.fillRoundedRectangle (2.0f, 2.0f, panelWidth, panelHeight, 7.0f);
}

void TarnwhelmLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                              bool hasSubMenu, const juce::String& text,
                                              const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                              const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // The separator is inset 14 px at each end and is skipped when that leaves no length.
        if (area.getRight() - 14 > area.getX() + 14)
        {
            g.setColour (Palette::textSecondary.withAlpha (0.14f));
            drawHorizontalLine (g, area.getY() + area.getHeight() / 2, area.getX() + 14, area.getRight() - 14);
        }

        return;
    }

    // Ticked items keep a faint tint even when not highlighted; inactive items get none.
    if (isActive && (isHighlighted || isTicked))
    {
        g.setColour (Palette::accent.withAlpha (isHighlighted ? 0.12f : 0.045f));
        g.fillRoundedRectangle (juce::Rectangle<int> (area.getX() + 5, area.getY() + 2,
                                                      juce::jmax (0, area.getWidth() - 10),
                                                      juce::jmax (0, area.getHeight() - 4)).toFloat(), 4.0f);
    }

    const auto colour = popupItemColour (isActive, isHighlighted, isTicked, textColour);
    // The text row is inset 16 px on each side. Its right 20 px hold the tick or chevron, and an
    // icon takes up to 34 px plus 6 px of space at the left.
    auto row = juce::Rectangle<int> (area.getX() + 16, area.getY(), juce::jmax (0, area.getWidth() - 32), area.getHeight());
    const auto markZone = row.removeFromRight (juce::jmin (20, row.getWidth()));

    if (icon != nullptr)
    {
        const auto iconWidth = juce::jmin (34, row.getWidth());
        const auto iconArea = juce::Rectangle<int> (row.getX() + 1, area.getY() + 7,
                                                    juce::jmax (0, iconWidth - 2), juce::jmax (0, area.getHeight() - 14));
        icon->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::centred, isActive ? 1.0f : 0.4f);
        row.removeFromLeft (iconWidth);
        row.removeFromLeft (juce::jmin (6, row.getWidth()));
    }

    g.setColour (colour);
    drawPopupItemMarks (g, { markZone.toFloat().getCentreX(), (float) area.getY() + (float) area.getHeight() / 2.0f },
                        hasSubMenu, isTicked);

    if (shortcutKeyText.isNotEmpty())
    {
        const auto shortcutFont = Fonts::regular (12.0f);
        // The shortcut takes its measured width plus 12 px from the right of the row, never more
        // than the row has left, and the label gets the rest.
        const auto shortcutArea = row.removeFromRight (juce::jmin (row.getWidth(), ceilWidth (shortcutFont, shortcutKeyText) + 12));
        g.setColour (Palette::textSecondary);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, shortcutArea, juce::Justification::centredRight, true);
    }

    g.setColour (colour);
    // Ticked items are drawn bold, which is why the ideal width below is measured in the bold
    // font.
    g.setFont (isTicked ? Fonts::bold (14.0f) : Fonts::regular (14.0f));
    g.drawText (text, row, juce::Justification::centredLeft, true);
}

void TarnwhelmLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    g.setColour (Palette::textSecondary);
    g.setFont (Fonts::bold (11.0f));
    g.drawText (sectionName.toUpperCase(),
                juce::Rectangle<int> (area.getX() + 16, area.getY(),
                                      juce::jmax (0, area.getWidth() - 32), juce::jmax (0, area.getHeight())),
                juce::Justification::centredLeft, true);
}

void TarnwhelmLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                      int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // Separators are 10 px high and other items at least 30 px. The width is at least 204, or
    // otherwise the bold text width plus 72.
    idealHeight = isSeparator ? 10 : juce::jmax (30, standardMenuItemHeight);
    idealWidth = juce::jmax (204, ceilWidth (Fonts::bold (14.0f), text) + 72);
}

void TarnwhelmLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                         int, int, int, int, juce::ComboBox& box)
{
    // An arrowColourId set on the box replaces the accent for the tint, the underline and the
    // arrow.
    const auto accent = box.isColourSpecified (juce::ComboBox::arrowColourId) ? box.findColour (juce::ComboBox::arrowColourId)
                                                                             : Palette::accent;
    const auto hot = isButtonDown || box.isMouseOver (true) || box.hasKeyboardFocus (true);

    if (hot)
    {
        g.setColour (accent.withAlpha (0.06f));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    }

    // The underline runs from x 8 to width − 8 and is skipped when the box is too narrow for it.
    if (width - 8 > 8)
    {
        g.setColour (hot ? accent.withAlpha (0.7f) : Palette::outline);
        drawHorizontalLine (g, height - 1, 8, width - 8);
    }

    const auto midY = (float) height / 2.0f;
    const auto right = (float) width;
    g.setColour (hot ? accent : Palette::textSecondary);
    // A small 6 px wide chevron ending 13 px from the right edge, inside the space
    // positionComboBoxText leaves free.
    g.strokePath (polyline ({ { right - 19.0f, midY - 1.5f }, { right - 16.0f, midY + 1.5f }, { right - 13.0f, midY - 1.5f } }),
                  juce::PathStrokeType (1.5f));
}

juce::Font TarnwhelmLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return comboBoxFont;
}

void TarnwhelmLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label starts 8 px in and stops 22 px short of the right edge, clear of the arrow.
    label.setBounds (8, 0, juce::jmax (0, box.getWidth() - 30), box.getHeight());
    label.setFont (getComboBoxFont (box));
}

void TarnwhelmLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label's editor is open, only the background is drawn, so the text is not drawn
    // under the editor.
    if (label.isBeingEdited())
        return;

    const auto font = getLabelFont (label);
    const auto colour = label.findColour (juce::Label::textColourId);

    // Labels marked by styleParameterLabels show their value and unit in two fonts.
    if (label.getProperties()[parameterValueProperty])
    {
        drawParameterValue (g, label, font, colour);
        return;
    }

    g.setColour (colour);
    g.setFont (font);
    g.drawText (label.getText(), label.getLocalBounds(), label.getJustificationType(), false);
}

void TarnwhelmLookAndFeel::drawParameterValue (juce::Graphics& g, const juce::Label& label,
                                               const juce::Font& font, juce::Colour colour)
{
    // ValueAndUnit::fromText splits the label text into the value and unit parts used below.
    const auto text = ValueAndUnit::fromText (label.getText());
    const auto unitFont = Fonts::regular (12.0f);
    const auto width = label.getWidth();
    const auto height = label.getHeight();

    const auto valueWidth = ceilWidth (font, text.value) + 1;
    const auto unitWidth = text.unit.isEmpty() ? 0 : ceilWidth (unitFont, text.unit) + 3;
    const auto isCentred = label.getJustificationType().testFlags (juce::Justification::horizontallyCentred);
    // Centred labels pad both sides equally. With width 80, value 30 and unit 15, pad is 17: the
    // value is drawn at x 17 and the unit at x 50. If the value alone is wider than the label, pad
    // is 0, the value is cut to the width, and the gap and unit width drop to 0.
    const auto pad = isCentred ? juce::jmin (width, juce::jmax (0, (width - unitWidth - valueWidth) / 2)) : 0;

    const auto remaining = width - pad;
    const auto shownValueWidth = juce::jmin (valueWidth, remaining);
    const auto gap = juce::jmin (3, remaining - shownValueWidth);

    g.setColour (colour);
    g.setFont (font);
    g.drawText (text.value, pad, 0, shownValueWidth, height, juce::Justification::centredLeft, false);

    g.setColour (Palette::textSecondary);
    g.setFont (unitFont);
    g.drawText (text.unit, pad + shownValueWidth + gap, 0, remaining - shownValueWidth - gap, height,
                juce::Justification::centredLeft, false);
}

juce::Font TarnwhelmLookAndFeel::getLabelFont (juce::Label& label)
{
    // Returns the label's own font, so the sizes set by styleParameterLabels are kept.
    return label.getFont();
}

void TarnwhelmLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only plain horizontal and vertical styles are drawn here; every other style falls back to
    // LookAndFeel_V4.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto isHorizontal = style == juce::Slider::LinearHorizontal;
    const auto midX = (float) x + (float) width * 0.5f;
    const auto midY = (float) y + (float) height * 0.5f;
    // Vertical tracks start at the bottom, so the accent fill grows upward from y + height to
    // sliderPos.
    const auto trackStart = isHorizontal ? juce::Point<float> ((float) x, midY) : juce::Point<float> (midX, (float) (y + height));
    const auto trackEnd = isHorizontal ? juce::Point<float> ((float) (x + width), midY) : juce::Point<float> (midX, (float) y);
    const auto valueEnd = isHorizontal ? juce::Point<float> (sliderPos, midY) : juce::Point<float> (midX, sliderPos);

    g.setColour (Palette::linearTrack);
    g.drawLine ({ trackStart, trackEnd }, 3.5f);
    g.setColour (Palette::accent);
    g.drawLine ({ trackStart, valueEnd }, 3.5f);
    g.setColour (Palette::linearThumb);
    fillDot (g, valueEnd, 13.0f);
}

void TarnwhelmLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float rotaryStartAngle,
                                             float rotaryEndAngle, juce::Slider& slider)
{
    const juce::Point<float> centre ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);
    // A 60 × 60 slider gets radius 30 − min(7.2, 11) = 22.8 and knob radius 18.8, leaving room
    // outside the arc for dots and the zero mark.
    const auto radius = (float) juce::jmin (width, height) * 0.5f - juce::jmin ((float) width * 0.12f, 11.0f);
    const auto toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto hot = isHot (slider);
    const auto accent = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto knobRadius = radius - 4.0f;

    drawKnobBody (g, juce::Rectangle<float> (2.0f * knobRadius, 2.0f * knobRadius).withCentre (centre), hot);

    g.setColour (Palette::knobTrack);
    g.strokePath (arcPath (centre, radius, rotaryStartAngle, rotaryEndAngle), roundedStroke (1.5f));

    const auto bipolar = isBipolar (slider);
    // Bipolar knobs fill from the value 0 outward in either direction; others fill from the start
    // angle.
    const auto referenceAngle = bipolar ? angleOfValue (slider, 0.0, rotaryStartAngle, rotaryEndAngle) : rotaryStartAngle;

    if (isStepped (slider))
    {
        // Step dots sit 4 px outside the track. A stepped range starts at 0 and so is never
        // bipolar, so the two branches never both apply.
        drawStepDots (g, slider, centre, radius + 4.0f, rotaryStartAngle, rotaryEndAngle, accent);
    }
    else if (bipolar)
    {
        g.setColour (Palette::textSecondary.withAlpha (0.75f));
        g.strokePath (radialLine (centre, radius + 3.0f, radius + 6.0f, referenceAngle), juce::PathStrokeType (1.0f));
    }

    // No value arc is drawn when the value is within 0.001 rad of the reference, for example at
    // the start or at zero on a bipolar knob. The ends are ordered smaller angle first, whichever
    // side of the reference the value lies.
    if (std::abs (toAngle - referenceAngle) > 0.001f)
    {
        g.setColour (hot ? accent : accent.withAlpha (0.85f));
        g.strokePath (arcPath (centre, radius, juce::jmin (referenceAngle, toAngle), juce::jmax (referenceAngle, toAngle)),
                      roundedStroke (2.0f));
    }

    // The pointer turns to the accent colour while hot and uses the bright text colour otherwise.
    drawKnobPointer (g, centre, knobRadius, toAngle, hot ? accent : Palette::textBright);
}

// Styles a parameter's caption and value label; the property set here routes the value label
// through drawParameterValue.
void styleParameterLabels (juce::Label& caption, juce::Label& valueLabel)
{
    caption.setFont (Fonts::regular (13.0f));
    caption.setColour (juce::Label::textColourId, Palette::textSecondary);
    valueLabel.setFont (Fonts::bold (16.0f));
    valueLabel.getProperties().set (TarnwhelmLookAndFeel::parameterValueProperty, true);
}
}
