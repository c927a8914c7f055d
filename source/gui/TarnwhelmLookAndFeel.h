#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tarnwhelm
{
/** The editor's dark, teal-accented look: palette colour ids, Inter for every font and the
    drawing of every control. The editor installs one as the default look-and-feel. */
class TarnwhelmLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Label property that splits the text into a value and a smaller unit. */
    static inline const juce::Identifier parameterValueProperty { "parameterValue" };

    /** Button property ("solo" or "mute") that picks the button's role colour. */
    static inline const juce::Identifier buttonRoleProperty { "buttonRole" };

    TarnwhelmLookAndFeel();

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    /** The colour of a button's role: solo, mute, or the accent. */
    static juce::Colour roleColour (const juce::Button&);

private:
    void setPaletteColours();
    static void drawParameterValue (juce::Graphics&, const juce::Label&, const juce::Font&, juce::Colour);
    static void drawButtonLabel (juce::Graphics&, juce::Button&, juce::Colour);

    juce::Font comboBoxFont;
};

/** Caption in regular 13 and secondary colour; value label in bold 16 with the value/unit split. */
void styleParameterLabels (juce::Label& caption, juce::Label& valueLabel);
}
