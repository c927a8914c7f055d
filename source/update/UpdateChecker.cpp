/*
 * Asks a web service, on a background thread, whether a newer release of the effect is listed.
 * startCheck opens the request and starts the thread. run fetches a bounded body and screens it
 * before JSON parsing, and the first matching plugins entry sets the status. Other threads poll
 * the atomic status; latestVersion is meaningful only once a finished status is seen. requestLock
 * guards the stream between the worker closing it and the destructor cancelling it.
 */
#include "update/UpdateChecker.h"

#include "shared/UntrustedText.h"

#include <cstring>
#include <limits>

namespace Tarnwhelm
{
namespace
{
// A sign and digits after optional white space; anything else ends the number. Saturates
// instead of overflowing, since the text comes from outside.
int parseLeadingInteger (const juce::String& piece)
{
    auto text = piece.trimStart();
    const auto negative = text.startsWithChar ('-');

    if (negative || text.startsWithChar ('+'))
        text = text.substring (1);

    constexpr juce::int64 largest = std::numeric_limits<int>::max();
    juce::int64 value = 0;

    for (const auto character : text)
    {
        if (character < '0' || character > '9')
            break;

        // Clamping at every step keeps the value within int: "99999999999" stops at 2147483647,
        // and negating that still fits.
        value = juce::jmin (largest, value * 10 + (character - '0'));
    }

    return static_cast<int> (negative ? -value : value);
}

// The JSON parser recurses per nesting level; a hostile answer must not exhaust the stack.
bool isNestedDeeperThan (const juce::String& json, int limit)
{
    auto depth = 0;
    auto inString = false;
    auto escaped = false;

    for (const auto character : json)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (character == '\\')
                escaped = true;
            else if (character == '"')
                inString = false;
        }
        else if (character == '"')
        {
            inString = true;
        }
        else if (character == '[' || character == '{')
        {
            // Only brackets outside strings count, so "[\"[[[\"]" reaches depth 1; with a limit of
            // 2, "[[[" fails at its third bracket.
            if (++depth > limit)
                return true;
        }
        else if (character == ']' || character == '}')
        {
            --depth;
        }
    }

    return false;
}

// The JSON parser accumulates integers in 64 bits and exponents in 32 bits without checking
// for overflow, which is undefined behaviour; no answer we read needs more than nine digits.
bool hasOverlongDigitRun (const juce::String& json)
{
    constexpr int maxDigits = 9;
    auto run = 0;

    for (const auto character : json)
    {
        // Digits inside strings count too, so any run of ten consecutive digits, such as
        // "1234567890", rejects the whole answer.
        run = juce::CharacterFunctions::isDigit (character) ? run + 1 : 0;

        if (run > maxDigits)
            return true;
    }

    return false;
}
}

UpdateChecker& UpdateChecker::getInstance()
{
    static UpdateChecker instance { juce::URL (serviceAddress), TARNWHELM_VERSION_STRING };
    return instance;
}

UpdateChecker::UpdateChecker (juce::URL endpointToAsk, juce::String versionOfThisBuild, int timeoutMs)
    : juce::Thread ("Tarnwhelm UpdateChecker"),
      endpoint (std::move (endpointToAsk)),
      runningVersion (std::move (versionOfThisBuild)),
      connectionTimeoutMs (timeoutMs)
{
}

UpdateChecker::~UpdateChecker()
{
    // Cancelling first lets a blocked connect or read on the worker return, so stopThread waits
    // for that rather than for a network timeout.
    signalThreadShouldExit();
    cancelRequest();
    stopThread (stopTimeoutMs);
}

void UpdateChecker::startCheck()
{
    // checkStarted stays true after the first call, so a checker makes at most one request in its
    // lifetime, even if that request failed.
    if (isThreadRunning() || checkStarted.exchange (true))
        return;

    // The stream exists before the thread starts, so run always finds it set, and publishing
    // checking first means a poll made right after this call already sees it.
    request = std::make_unique<juce::WebInputStream> (endpoint, false);
    request->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maxRedirects);
    publish (checking);
    startThread();
}

UpdateChecker::Status UpdateChecker::getStatus() const noexcept
{
    return static_cast<Status> (status.load());
}

juce::String UpdateChecker::getLatestVersion() const
{
    const auto current = getStatus();

    if (current == upToDate || current == updateAvailable)
        return latestVersion;

    return {};
}

UpdateChecker::Version UpdateChecker::parseVersion (const juce::String& versionText)
{
    Version version {};
    auto remainder = versionText;

    for (auto& number : version)
    {
        // Each dot-separated piece yields one number, and once the dots run out the remaining
        // numbers read 0; a piece like "2-beta" reads 2.
        number = parseLeadingInteger (remainder.upToFirstOccurrenceOf (".", false, false));
        remainder = remainder.fromFirstOccurrenceOf (".", false, false);
    }

    return version;
}

bool UpdateChecker::isNewerVersion (const juce::String& candidate, const juce::String& reference)
{
    return parseVersion (candidate) > parseVersion (reference);
}

void UpdateChecker::run()
{
    const auto result = fetchStatus();
    // The stream is closed under requestLock before the result is published, so the destructor's
    // cancel finds either a live stream or none.
    closeRequest();
    publish (result);
}

UpdateChecker::Status UpdateChecker::fetchStatus()
{
    if (! request->connect (nullptr))
        return failed;

    juce::MemoryBlock body;
    // Asking for one byte past the limit is what lets the next check tell a body of exactly the
    // limit from a larger one.
    request->readIntoMemoryBlock (body, maxResponseBytes + 1);

    if (threadShouldExit() || body.getSize() > static_cast<size_t> (maxResponseBytes))
        return failed;

    const auto answer = evaluateAnswer (body, runningVersion);
    // Stored before the status, and getLatestVersion reads it only after seeing upToDate or
    // updateAvailable.
    latestVersion = answer.version;
    return answer.status;
}

UpdateChecker::Answer UpdateChecker::evaluateAnswer (const juce::MemoryBlock& body, const juce::String& versionOfThisBuild)
{
    // JSON text holds no zero byte, and the framework's reader would carry on past one.
    const auto* bytes = static_cast<const char*> (body.getData());

    // These byte checks run before any text is built, so empty bodies, bodies containing a zero
    // byte and malformed bodies yield a default Answer.
    if (body.isEmpty() || std::memchr (bytes, 0, body.getSize()) != nullptr || ! isWellFormedUtf8 (bytes, body.getSize()))
        return {};

    const auto text = body.toString();

    if (isNestedDeeperThan (text, maxJsonNesting) || hasOverlongDigitRun (text))
        return {};

    const auto answer = juce::JSON::parse (text);

    if (! answer.isObject())
        return {};

    const auto plugins = answer.getProperty ("plugins", {});
    const auto* entries = plugins.getArray();

    if (entries == nullptr)
        return {};

    for (const auto& entry : *entries)
        if (entry.isObject() && entry.getProperty ("slug", {}).toString() == pluginSlug)
            return evaluatePluginEntry (entry, versionOfThisBuild);

    return {};
}

UpdateChecker::Answer UpdateChecker::evaluatePluginEntry (const juce::var& entry, const juce::String& versionOfThisBuild)
{
    // The version is cut to maxVersionLength characters first; a missing version gives an empty
    // string, which parses to zeros and so reports upToDate.
    const auto version = entry.getProperty ("version", {}).toString().substring (0, maxVersionLength);
    return { isNewerVersion (version, versionOfThisBuild) ? updateAvailable : upToDate, version };
}

void UpdateChecker::publish (Status newStatus) noexcept
{
    status.store (newStatus);
}

void UpdateChecker::cancelRequest()
{
    const juce::ScopedLock lock (requestLock);

    if (request != nullptr)
        request->cancel();
}

void UpdateChecker::closeRequest()
{
    const juce::ScopedLock lock (requestLock);
    request.reset();
}
}
