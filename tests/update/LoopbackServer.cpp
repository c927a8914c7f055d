#include "update/LoopbackServer.h"

#include <csignal>

namespace Tarnwhelm::Testing
{
namespace
{
// Each wait in this file is cut into 20 ms steps, so threadShouldExit is rechecked at least that
// often and stopThread returns well inside stopTimeoutMs.
constexpr int pollIntervalMs = 20;
constexpr int requestHeadTimeoutMs = 5000;
constexpr int maxRequestHeadBytes = 16 * 1024;
// Caps a stalled connection at 15 s, so a stall ends even if nothing stops the thread.
constexpr int longestStallMs = 15000;
constexpr int stopTimeoutMs = 5000;

// Loops because one socket write may accept fewer bytes than asked. On an error or a closed peer
// (chunk <= 0) it returns quietly and leaves the rest unsent.
void writeAll (juce::StreamingSocket& connection, const juce::MemoryBlock& data)
{
    auto written = 0;

    while (written < static_cast<int> (data.getSize()))
    {
        const auto chunk = connection.write (static_cast<const char*> (data.getData()) + written,
                                             static_cast<int> (data.getSize()) - written);
        if (chunk <= 0)
            return;

        written += chunk;
    }
}
}

LoopbackServer::LoopbackServer (juce::String body, Behaviour behaviourToUse)
    : juce::Thread ("Loopback HTTP server"),
      replyBody (std::move (body)),
      behaviour (behaviourToUse)
{
   #ifdef SIGPIPE
    // A client that stops reading early must not take the test program down with it.
    std::signal (SIGPIPE, SIG_IGN);
   #endif

    // Port 0 lets the system pick a free port. If binding fails, no thread starts and isListening
    // reports false, which the tests assert before use.
    if (listener.createListener (0, "127.0.0.1"))
        startThread();
}

LoopbackServer::~LoopbackServer()
{
    // The thread is stopped before the listener closes, so run is no longer using the socket when
    // it goes away.
    stopThread (stopTimeoutMs);
    listener.close();
}

bool LoopbackServer::isListening() const
{
    return listener.isConnected();
}

juce::URL LoopbackServer::getEndpoint() const
{
    // The path is fixed, and the tests compare the recorded request line against it.
    return juce::URL ("http://127.0.0.1:" + juce::String (listener.getBoundPort())
                      + "/functions/v1/check-updates");
}

int LoopbackServer::getRequestCount() const noexcept
{
    return requestCount.load();
}

juce::StringArray LoopbackServer::getRequestLines() const
{
    const juce::ScopedLock lock (requestLinesLock);
    return requestLines;
}

void LoopbackServer::run()
{
    while (! threadShouldExit())
    {
        // Waiting with a timeout instead of blocking in waitForNextConnection lets the loop notice
        // an exit request within one poll interval.
        if (listener.waitUntilReady (true, pollIntervalMs) != 1)
            continue;

        // The unique_ptr closes the accepted socket once serve returns, so each connection gets at
        // most one reply, as its Connection: close header says.
        if (const std::unique_ptr<juce::StreamingSocket> connection { listener.waitForNextConnection() })
            serve (*connection);
    }
}

void LoopbackServer::serve (juce::StreamingSocket& connection)
{
    const auto head = readRequestHead (connection);

    // A head without the blank line is neither counted nor answered. This happens on timeout, size
    // cap, peer close or stop.
    if (! head.contains ("\r\n\r\n"))
        return;

    {
        const juce::ScopedLock lock (requestLinesLock);
        // Keeps only the request line, e.g. "GET /functions/v1/check-updates HTTP/1.1".
        requestLines.add (head.upToFirstOccurrenceOf ("\r\n", false, false));
    }

    // Counted after the line is stored, so a test that sees the count go up also finds the line.
    ++requestCount;

    // A stall keeps the connection open without writing, so the client runs into its own timeout.
    if (behaviour == Behaviour::stall)
        waitUntilStopped();
    else
        sendReply (connection);
}

juce::String LoopbackServer::readRequestHead (juce::StreamingSocket& connection)
{
    juce::MemoryOutputStream head;
    const auto deadline = juce::Time::getMillisecondCounter() + requestHeadTimeoutMs;
    char buffer[1024];

    // Reading stops at the blank line, 16 KiB, 5 s or an exit request. The size is checked before
    // each read, so the head can pass the cap by up to one buffer.
    while (! head.toString().contains ("\r\n\r\n") && head.getDataSize() < maxRequestHeadBytes
           && juce::Time::getMillisecondCounter() < deadline && ! threadShouldExit())
    {
        if (connection.waitUntilReady (true, pollIntervalMs) != 1)
            continue;

        const auto received = connection.read (buffer, static_cast<int> (sizeof (buffer)), false);

        // Zero or less means the peer closed or the read failed.
        if (received <= 0)
            break;

        head.write (buffer, static_cast<size_t> (received));
    }

    return head.toString();
}

void LoopbackServer::sendReply (juce::StreamingSocket& connection)
{
    const auto body = replyBody.toUTF8();
    // sizeInBytes counts the terminating null, hence the minus one. Content-Length is in UTF-8
    // bytes, not characters.
    const auto bodySize = static_cast<int> (body.sizeInBytes() - 1);

    juce::MemoryOutputStream reply;
    reply << "HTTP/1.1 200 OK\r\n"
          << "Content-Type: application/json\r\n"
          << "Content-Length: " << bodySize << "\r\n"
          << "Connection: close\r\n\r\n";
    reply.write (body.getAddress(), static_cast<size_t> (bodySize));

    writeAll (connection, reply.getMemoryBlock());
}

void LoopbackServer::waitUntilStopped()
{
    const auto deadline = juce::Time::getMillisecondCounter() + longestStallMs;

    while (! threadShouldExit() && juce::Time::getMillisecondCounter() < deadline)
        wait (pollIntervalMs);
}
}
