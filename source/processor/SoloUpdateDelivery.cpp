#include "processor/SoloUpdateDelivery.h"

namespace Tarnwhelm
{
SoloUpdateDelivery::SoloUpdateDelivery (std::function<void()> callbackToRun)
    : callback (std::move (callbackToRun))
{
}

void SoloUpdateDelivery::handleAsyncUpdate()
{
    const juce::ScopedLock lock (callbackLock);

    if (callback != nullptr)
        callback();
}

void SoloUpdateDelivery::release (std::unique_ptr<SoloUpdateDelivery> delivery)
{
    if (delivery == nullptr)
        return;

    delivery->cancelPendingUpdate();

    {
        const juce::ScopedLock lock (delivery->callbackLock);
        delivery->callback = nullptr;
    }

    // A delivery may have passed its pending check but not yet taken the lock: only the
    // message thread, once it has moved on, knows the object is no longer in use.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return;

    std::shared_ptr<SoloUpdateDelivery> shared (std::move (delivery));

    if (! juce::MessageManager::callAsync ([shared] {}))
        shared.reset();
}
}
