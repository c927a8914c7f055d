#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace Tarnwhelm
{
/** Keeps the message thread still while a host destroys the effect on another thread.

    The framework's timers (the parameter tree flushes on one) and async updates run their
    callbacks on the message thread without a lock, and in a Linux VST3 or an LV2 that thread
    belongs to the plug-in, not the host. `hold` makes sure the message thread is parked
    between messages, so none of those callbacks is running or can start; destroying this
    object lets it go again. Declared before every member that owns such callbacks, so it is
    destroyed after them. */
class MessageThreadHold
{
public:
    MessageThreadHold() = default;
    ~MessageThreadHold();

    /** Parks the message thread. Returns at once when called on it, when no message loop runs,
        or when this thread already holds the message manager's lock (the VST3 client destroys
        the effect under it): the message thread is parked already then. */
    void hold();

    /** Written to the debug output when the message thread did not park in time and the
        effect is destroyed without the hold. */
    static constexpr const char* timeoutMessage = "Tarnwhelm: the message thread did not stop in time for the effect's destruction";

private:
    struct Handshake
    {
        juce::WaitableEvent parked { true };
        juce::WaitableEvent released { true };
    };

    static bool isMessageThreadStillAlready();

    // Only a message thread that is stuck (or waiting for this very thread) takes this long.
    static constexpr int parkTimeoutMs = 2000;
    static constexpr int releaseTimeoutMs = 10000;

    std::shared_ptr<Handshake> handshake;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
}
