#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Tarnwhelm
{
/** A button that draws one SVG icon over the look-and-feel's button background, in grey when
    idle, accent while hovered or focused, bright while pressed, faded when disabled. */
class IconButton : public juce::TextButton
{
public:
    static constexpr float disabledOpacity = 0.35f;

    IconButton (const char* svgData, size_t svgSize);
    ~IconButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const juce::Drawable* iconFor (bool highlighted, bool down) const;

    std::unique_ptr<juce::Drawable> normalIcon;
    std::unique_ptr<juce::Drawable> hoverIcon;
    std::unique_ptr<juce::Drawable> pressedIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
}
