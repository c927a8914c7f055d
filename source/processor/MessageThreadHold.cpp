#include "processor/MessageThreadHold.h"

namespace Tarnwhelm
{
MessageThreadHold::~MessageThreadHold()
{
    if (handshake != nullptr)
        handshake->released.signal();
}

bool MessageThreadHold::isMessageThreadStillAlready()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    // True on the message thread itself and on a thread holding the message manager's lock,
    // whose holder keeps the message thread blocked until it lets go.
    return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
}

void MessageThreadHold::hold()
{
    if (isMessageThreadStillAlready())
        return;

    auto shared = std::make_shared<Handshake>();

    const auto posted = juce::MessageManager::callAsync ([shared]
    {
        shared->parked.signal();
        shared->released.wait (releaseTimeoutMs);
    });

    if (! posted)
        return;

    handshake = shared;

    if (! handshake->parked.wait (parkTimeoutMs))
        juce::Logger::outputDebugString (timeoutMessage);
}
}
