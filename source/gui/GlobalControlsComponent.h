#pragma once

#include "gui/KnobSectionComponent.h"
#include "gui/RootSettingWatcher.h"

namespace Tarnwhelm
{
/** "GLOBAL": Input gain, Mix and Output gain knobs, the oversampling choice and the Bypass switch. */
class GlobalControlsComponent : public KnobSectionComponent
{
public:
    enum Knob { inputKnob, outputKnob, mixKnob };

    explicit GlobalControlsComponent (juce::AudioProcessorValueTreeState&);
    ~GlobalControlsComponent() override;

    void resized() override;

    juce::ToggleButton& getBypassButton()  { return bypassButton; }
    juce::ComboBox& getOversamplingBox()   { return oversamplingBox; }
    juce::Label& getOversamplingCaption()  { return oversamplingCaption; }

    /** Called with the factor (1, 2, 4 or 8) the user picks; the box shows the tree's choice. */
    std::function<void (int)> onOversamplingChosen;

private:
    void setUpOversampling();
    void showOversamplingFromTree();

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::ComboBox oversamplingBox;
    juce::Label oversamplingCaption { {}, "Oversampling" };
    juce::ToggleButton bypassButton { "Bypass" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    RootSettingWatcher oversamplingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalControlsComponent)
};
}
