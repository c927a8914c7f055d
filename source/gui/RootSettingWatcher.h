#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace Tarnwhelm
{
/** Calls onChange when a setting kept on the parameter tree's root changes, also when the whole
    tree is replaced (a state restore). Declared after what onChange touches, it stops first. */
class RootSettingWatcher : private juce::ValueTree::Listener
{
public:
    RootSettingWatcher (juce::AudioProcessorValueTreeState& parameters, const juce::Identifier& property, std::function<void()> onChange);
    ~RootSettingWatcher() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& changed) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    juce::ValueTree& root;
    const juce::Identifier watched;
    const std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE (RootSettingWatcher)
};
}
