#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace Tarnwhelm
{
/** Runs a callback on the message thread after `trigger`, without allocating, from any thread.

    A host may destroy the effect on its own thread while the plug-in's message thread (Linux
    VST3 before the host lends its run loop, LV2 always) is delivering the callback. `release`
    therefore waits for a delivery under way, stops later ones, and hands the object to the
    message thread to delete once nothing there can still be using it. */
class SoloUpdateDelivery : private juce::AsyncUpdater
{
public:
    explicit SoloUpdateDelivery (std::function<void()> callbackToRun);

    void trigger() noexcept  { triggerAsyncUpdate(); }

    /** Ends deliveries and disposes of the object safely from any thread. */
    static void release (std::unique_ptr<SoloUpdateDelivery> delivery);

private:
    void handleAsyncUpdate() override;

    juce::CriticalSection callbackLock;
    std::function<void()> callback;
};
}
