#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace Tarnwhelm
{
/** Keeps the message thread still while a host destroys the effect on another thread.

    The framework's timers (the parameter tree flushes on one) and async updates run their
    callbacks on the message thread without a lock, and in a Linux VST3 or an LV2 that thread
    belongs to the plug-in, not the host. `hold` waits until the message thread has finished
    whatever it was doing and parks it; destroying this object lets it go again. Declared
    before every member that owns such callbacks, so it is destroyed after them. */
class MessageThreadHold
{
public:
    MessageThreadHold() = default;
    ~MessageThreadHold();

    /** Parks the message thread; does nothing when called on it or when no message loop runs. */
    void hold();

private:
    struct Handshake
    {
        juce::WaitableEvent parked { true };
        juce::WaitableEvent released { true };
    };

    static constexpr int parkTimeoutMs = 2000;
    static constexpr int releaseTimeoutMs = 10000;

    std::shared_ptr<Handshake> handshake;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
}
