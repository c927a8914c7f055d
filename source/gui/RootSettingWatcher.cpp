/*
 * Runs a callback when one named property on the processor state's root tree changes, or when that
 * tree is redirected to other data. The listener is added on construction and removed on
 * destruction.
 */
#include "gui/RootSettingWatcher.h"

namespace Tarnwhelm
{
RootSettingWatcher::RootSettingWatcher (juce::AudioProcessorValueTreeState& parameters, const juce::Identifier& property,
                                        std::function<void()> callback)
    : root (parameters.state), watched (property), onChange (std::move (callback))
{
    root.addListener (this);
}

RootSettingWatcher::~RootSettingWatcher()
{
    root.removeListener (this);
}

void RootSettingWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& changed)
{
    // Listeners also hear property changes from child trees, so the tree check keeps only the
    // root's own property.
    if (tree == root && changed == watched)
        onChange();
}

void RootSettingWatcher::valueTreeRedirected (juce::ValueTree&)
{
    onChange();
}
}
