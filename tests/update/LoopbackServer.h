#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace Tarnwhelm::Testing
{
/** A minimal HTTP server on 127.0.0.1 with an ephemeral port, answering every request with
    one fixed reply on its own thread until it is destroyed. */
class LoopbackServer : private juce::Thread
{
public:
    enum class Behaviour
    {
        answer,
        stall
    };

    explicit LoopbackServer (juce::String replyBody, Behaviour behaviour = Behaviour::answer);
    ~LoopbackServer() override;

    bool isListening() const;
    juce::URL getEndpoint() const;
    int getRequestCount() const noexcept;
    juce::StringArray getRequestLines() const;

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);
    juce::String readRequestHead (juce::StreamingSocket& connection);
    void sendReply (juce::StreamingSocket& connection);
    void waitUntilStopped();

    const juce::String replyBody;
    const Behaviour behaviour;
    juce::StreamingSocket listener;
    std::atomic<int> requestCount { 0 };
    juce::StringArray requestLines;
    juce::CriticalSection requestLinesLock;
};
}
