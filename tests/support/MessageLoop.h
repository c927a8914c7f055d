#pragma once

#include <juce_events/juce_events.h>

namespace Tarnwhelm::Testing
{
/** Lets pending async updates, change messages and timers run, as the host's message loop would. */
inline void runMessageLoop (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
}
