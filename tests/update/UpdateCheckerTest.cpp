/*
 * Checks UpdateChecker end to end against a LoopbackServer and checks its static helpers directly.
 * Each parameterised AnswerCase serves one body and runs one check. It then expects a given status
 * and latest version, plus exactly one GET with the expected request line. Separate tests cover
 * the status sequence, a refused connection, a server that never answers and destruction during a
 * request. The rest call evaluateAnswer, parseVersion and isNewerVersion with no server, all
 * against the running version 1.0.5.
 */
#include "update/LoopbackServer.h"
#include "update/UpdateChecker.h"

#include <gtest/gtest.h>

#include <limits>

namespace Tarnwhelm
{
namespace
{
using Status = UpdateChecker::Status;
using Testing::LoopbackServer;

// Every answer case compares against this, so "1.0.6" counts as newer and "1.0.4" as older.
constexpr const char* runningVersion = "1.0.5";
// Long enough that a hanging check fails the EXPECT in runCheck instead of blocking the suite.
constexpr int resultWaitMs = 20000;
// Used as the checker's timeout in the refused and stall tests. It is far below the server's 15 s
// stall, so the checker gives up first.
constexpr int shortTimeoutMs = 1000;

// Entries are pasted in raw, so a caller can mix non-object items into the list.
juce::String answerListing (const juce::String& entries)
{
    return "{\"plugins\": [" + entries + "]}";
}

juce::String entry (const juce::String& slug, const juce::String& version)
{
    // Slug and version go in without escaping, so they must not contain quotes.
    return "{\"slug\": \"" + slug + "\", \"version\": \"" + version + "\"}";
}

// A newer answer followed by white space up to the given size in bytes.
juce::String paddedTo (int size)
{
    const auto answer = answerListing (entry ("tarnwhelm", "2.0.0"));
    // The answer is ASCII, so its character length equals its byte length. For example, paddedTo
    // (UpdateChecker::maxResponseBytes) gives a body of exactly that many bytes.
    return answer + juce::String::repeatedString (" ", size - answer.length());
}

juce::String newerAnswerWithPadding (const juce::String& padding)
{
    // The padding is inserted as a raw JSON value next to a valid listing. This lets huge numbers
    // or deep nesting be tested on their own.
    return "{\"plugins\": [" + entry ("tarnwhelm", "2.0.0") + "], \"padding\": " + padding + "}";
}

// Runs one check against the endpoint and waits for its thread to end.
Status runCheck (UpdateChecker& checker)
{
    checker.startCheck();
    // EXPECT rather than ASSERT, so a check that does not finish still reports the status it
    // reached.
    EXPECT_TRUE (checker.waitForThreadToExit (resultWaitMs));
    return checker.getStatus();
}

struct AnswerCase
{
    const char* name;
    juce::String body;
    Status expectedStatus;
    juce::String expectedVersion;
};

// Makes GoogleTest print a failing parameter by its name instead of its raw bytes.
void PrintTo (const AnswerCase& answer, std::ostream* stream)
{
    *stream << answer.name;
}

class UpdateCheckerAnswerTest : public testing::TestWithParam<AnswerCase>
{
};

TEST_P (UpdateCheckerAnswerTest, MakesOneGetAndPublishesTheResult)
{
    const auto& answer = GetParam();
    LoopbackServer server (answer.body);
    ASSERT_TRUE (server.isListening());
    UpdateChecker checker (server.getEndpoint(), runningVersion);

    EXPECT_EQ (runCheck (checker), answer.expectedStatus);
    EXPECT_EQ (checker.getLatestVersion(), answer.expectedVersion);
    // Exactly one request per check, so a retry or a second fetch would show up here.
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (server.getRequestLines(), juce::StringArray ("GET /functions/v1/check-updates HTTP/1.1"));
}

// 106 characters. The LongVersionIsCut case expects only its first maxVersionLength characters to
// be kept.
const juce::String longVersion = "2.0.0-" + juce::String::repeatedString ("x", 100);

// JSON must be UTF-8; the framework's parser would step past a stray lead byte at the end.
const std::string newerAnswerWithStrayByte = "{\"plugins\": [{\"slug\": \"tarnwhelm\", \"version\": \"2.0.0\"}]} \xe5";

// The cases pin the answer rules. Non-object items and other slugs are skipped, and the first
// matching entry wins. The slug must match case for case. An entry without a version gives
// upToDate with an empty version. An empty list, or plugins not being an array, fails. A 9-digit
// mantissa and exponent pass, but 19 digits or a 10-digit exponent fail, as do 20000 levels of
// nesting. The size limit itself is accepted and one byte more fails. The last lambda names each
// test after its case, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P (
    UpdateAnswers, UpdateCheckerAnswerTest,
    testing::Values (
        AnswerCase { "SameVersion", answerListing (entry ("tarnwhelm", "1.0.5")), Status::upToDate, "1.0.5" },
        AnswerCase { "NewerPatch", answerListing (entry ("tarnwhelm", "1.0.6")), Status::updateAvailable, "1.0.6" },
        AnswerCase { "NewerMinor", answerListing (entry ("tarnwhelm", "1.1.0")), Status::updateAvailable, "1.1.0" },
        AnswerCase { "NewerMajorShort", answerListing (entry ("tarnwhelm", "2.0")), Status::updateAvailable, "2.0" },
        AnswerCase { "OlderPatch", answerListing (entry ("tarnwhelm", "1.0.4")), Status::upToDate, "1.0.4" },
        AnswerCase { "OlderMinor", answerListing (entry ("tarnwhelm", "0.9.9")), Status::upToDate, "0.9.9" },
        AnswerCase { "MissingVersion", answerListing ("{\"slug\": \"tarnwhelm\"}"), Status::upToDate, "" },
        AnswerCase { "FirstMatchWins",
                     answerListing (entry ("other", "9.0.0") + ", \"text\", 7, " + entry ("tarnwhelm", "1.0.5") + ", "
                                    + entry ("tarnwhelm", "3.0.0")),
                     Status::upToDate, "1.0.5" },
        AnswerCase { "LongVersionIsCut", answerListing (entry ("tarnwhelm", longVersion)), Status::updateAvailable,
                     longVersion.substring (0, UpdateChecker::maxVersionLength) },
        AnswerCase { "PluginsIsObject", "{\"plugins\": {\"slug\": \"tarnwhelm\", \"version\": \"2.0.0\"}}", Status::failed, "" },
        AnswerCase { "PluginsIsNumber", "{\"plugins\": 3}", Status::failed, "" },
        AnswerCase { "PluginsMissing", "{\"products\": [" + entry ("tarnwhelm", "2.0.0") + "]}", Status::failed, "" },
        AnswerCase { "EmptyList", answerListing (""), Status::failed, "" },
        AnswerCase { "SlugInOtherCase", answerListing (entry ("Tarnwhelm", "2.0.0")), Status::failed, "" },
        AnswerCase { "MalformedUtf8", juce::String::fromUTF8 (newerAnswerWithStrayByte.data(), (int) newerAnswerWithStrayByte.size()),
                     Status::failed, "" },
        AnswerCase { "NumberOf9Digits", newerAnswerWithPadding ("123456789e123456789"), Status::updateAvailable, "2.0.0" },
        AnswerCase { "NumberOf19Digits", newerAnswerWithPadding ("1234567890123456789"), Status::failed, "" },
        AnswerCase { "ExponentOf10Digits", newerAnswerWithPadding ("1e1234567890"), Status::failed, "" },
        AnswerCase { "InvalidJson", "{\"plugins\": [" + entry ("tarnwhelm", "2.0.0"), Status::failed, "" },
        AnswerCase { "TopLevelArray", "[" + entry ("tarnwhelm", "2.0.0") + "]", Status::failed, "" },
        AnswerCase { "BodyAtSizeLimit", paddedTo (UpdateChecker::maxResponseBytes), Status::updateAvailable, "2.0.0" },
        AnswerCase { "BodyOverSizeLimit", paddedTo (UpdateChecker::maxResponseBytes + 1), Status::failed, "" },
        AnswerCase { "DeeplyNested",
                     newerAnswerWithPadding (juce::String::repeatedString ("[", 20000) + juce::String::repeatedString ("]", 20000)),
                     Status::failed, "" }),
    [] (const testing::TestParamInfo<AnswerCase>& info) { return std::string (info.param.name); });

TEST (UpdateChecker, GoesFromIdleThroughCheckingToItsResultAndNeverAsksAgain)
{
    LoopbackServer server (answerListing (entry ("tarnwhelm", "1.2.0")));
    ASSERT_TRUE (server.isListening());
    UpdateChecker checker (server.getEndpoint(), runningVersion);
    // No request is made before startCheck.
    EXPECT_EQ (checker.getStatus(), Status::idle);

    checker.startCheck();
    // The status changes to checking inside startCheck itself, before any answer arrives.
    EXPECT_EQ (checker.getStatus(), Status::checking);
    EXPECT_EQ (checker.getLatestVersion(), "");
    // A second start while a check is running must not send a second request.
    checker.startCheck();

    ASSERT_TRUE (checker.waitForThreadToExit (resultWaitMs));
    EXPECT_EQ (checker.getStatus(), Status::updateAvailable);

    // After a result, startCheck neither restarts the thread nor resets the status or the version.
    checker.startCheck();
    EXPECT_FALSE (checker.isThreadRunning());
    EXPECT_EQ (checker.getStatus(), Status::updateAvailable);
    EXPECT_EQ (checker.getLatestVersion(), "1.2.0");
    EXPECT_EQ (server.getRequestCount(), 1);
}

TEST (UpdateChecker, FailsWhenTheConnectionIsRefused)
{
    // The server is created and destroyed inside the lambda, so nothing listens on its port
    // afterwards while the endpoint survives.
    auto endpoint = [] {
        LoopbackServer closedAgain ({});
        return closedAgain.getEndpoint();
    }();
    UpdateChecker checker (endpoint, runningVersion, shortTimeoutMs);

    EXPECT_EQ (runCheck (checker), Status::failed);
    EXPECT_EQ (checker.getLatestVersion(), "");
}

TEST (UpdateChecker, FailsWhenTheAnswerTakesLongerThanTheTimeout)
{
    // The server reads the request and never answers. The count of 1 proves the request arrived,
    // so the failure comes from the timeout.
    LoopbackServer server (answerListing (entry ("tarnwhelm", "2.0.0")), LoopbackServer::Behaviour::stall);
    ASSERT_TRUE (server.isListening());
    UpdateChecker checker (server.getEndpoint(), runningVersion, shortTimeoutMs);

    EXPECT_EQ (runCheck (checker), Status::failed);
    EXPECT_EQ (server.getRequestCount(), 1);
}

TEST (UpdateChecker, DestroyingItCancelsARequestUnderWayInsteadOfKillingItsThread)
{
    // Collects every message logged while the checker is destroyed. The test requires none, which
    // excludes a message from ending its thread by force.
    struct CapturingLogger : juce::Logger
    {
        void logMessage (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    };

    LoopbackServer server ({}, LoopbackServer::Behaviour::stall);
    ASSERT_TRUE (server.isListening());
    auto checker = std::make_unique<UpdateChecker> (server.getEndpoint(), runningVersion);
    checker->startCheck();

    // Waits up to about 10 s (1000 × 10 ms) for the request to reach the server, so the checker is
    // destroyed mid-request.
    for (auto attempt = 0; attempt < 1000 && server.getRequestCount() == 0; ++attempt)
        juce::Thread::sleep (10);

    ASSERT_EQ (server.getRequestCount(), 1);
    CapturingLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    checker.reset();
    juce::Logger::setCurrentLogger (nullptr);

    EXPECT_TRUE (logger.messages.isEmpty()) << logger.messages.joinIntoString ("\n");
}

struct VersionCase
{
    const char* text;
    UpdateChecker::Version expected;
};

// JSON text holds no zero byte; the framework's reader would carry on past one, so an answer
// with one is unreadable even when the text before it is a good answer.
TEST (UpdateChecker, AnswerWithAZeroByteFails)
{
    // The length argument keeps the bytes after the embedded zero, which the plain const char*
    // constructor would drop. The valid JSON fills the first 56 bytes.
    const std::string body ("{\"plugins\": [{\"slug\": \"tarnwhelm\", \"version\": \"2.0.0\"}]}\0 [1]", 62);
    ASSERT_EQ (body[56], '\0');
    // Calls the static evaluator on raw bytes, with no server or thread.
    EXPECT_EQ (UpdateChecker::evaluateAnswer (juce::MemoryBlock (body.data(), body.size()), runningVersion).status, Status::failed);
}

TEST (UpdateCheckerVersion, ParsesLeadingIntegersOfTheFirstThreePieces)
{
    // "99999999999.1" overflows int and is expected to be clamped to this value.
    constexpr auto largest = std::numeric_limits<int>::max();
    // Each of the first three dot pieces gives its leading integer. A piece not starting with a
    // number gives 0 ("v1" → 0). A leading space or sign is accepted (" 3", "+4", "-1"), and
    // missing pieces are 0.
    const VersionCase cases[] = {
        { "1.0.5", { 1, 0, 5 } },
        { "1.2", { 1, 2, 0 } },
        { "2", { 2, 0, 0 } },
        { "", { 0, 0, 0 } },
        { "v1.2.3", { 0, 2, 3 } },
        { "1.0.5-beta", { 1, 0, 5 } },
        { "1.2.3.4", { 1, 2, 3 } },
        { " 3.+4.-1", { 3, 4, -1 } },
        { "1..3", { 1, 0, 3 } },
        { "12abc.7rc1", { 12, 7, 0 } },
        { "99999999999.1", { largest, 1, 0 } },
    };

    for (const auto& versionCase : cases)
        EXPECT_EQ (UpdateChecker::parseVersion (versionCase.text), versionCase.expected) << versionCase.text;
}

struct ComparisonCase
{
    const char* candidate;
    const char* reference;
    bool newer;
};

TEST (UpdateCheckerVersion, ComparesMajorThenMinorThenPatch)
{
    // Comparison is numeric per piece, so "1.10.0" beats "1.9.9". "1.0.5-beta" parses equal to
    // "1.0.5", and "v2.0.0" parses as 0.2.0, so neither counts as newer.
    const ComparisonCase cases[] = {
        { "1.0.5", "1.0.5", false },
        { "1.0.6", "1.0.5", true },
        { "1.1.0", "1.0.5", true },
        { "2.0", "1.0.5", true },
        { "1.0.4", "1.0.5", false },
        { "0.9.9", "1.0.5", false },
        { "1.10.0", "1.9.9", true },
        { "2.0.0", "1.99.99", true },
        { "1.0.5-beta", "1.0.5", false },
        { "v2.0.0", "1.0.5", false },
        { "", "1.0.5", false },
    };

    for (const auto& comparison : cases)
        EXPECT_EQ (UpdateChecker::isNewerVersion (comparison.candidate, comparison.reference), comparison.newer)
            << comparison.candidate << " vs " << comparison.reference;
}
}
}
