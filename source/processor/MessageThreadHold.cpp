#include "processor/MessageThreadHold.h"

namespace Tarnwhelm
{
MessageThreadHold::~MessageThreadHold()
{
    if (handshake != nullptr)
        handshake->released.signal();
}

void MessageThreadHold::hold()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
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
    handshake->parked.wait (parkTimeoutMs);
}
}
