#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

namespace Tarnwhelm
{
/** Asks the update service once per process, on its own thread, whether a newer version of
    the plug-in exists, and publishes the answer for the editors to poll. */
class UpdateChecker : public juce::Thread
{
public:
    enum Status
    {
        idle = 0,
        checking = 1,
        upToDate = 2,
        updateAvailable = 3,
        failed = 4
    };

    /** Major, minor and patch numbers. */
    using Version = std::array<int, 3>;

    static constexpr const char* serviceAddress = "https://updates.kelvadi.com/functions/v1/check-updates";
    static constexpr const char* pluginSlug = "tarnwhelm";
    static constexpr int defaultConnectionTimeoutMs = 10000;
    static constexpr int maxRedirects = 5;
    static constexpr int stopTimeoutMs = 5000;
    static constexpr int maxResponseBytes = 64 * 1024;
    static constexpr int maxJsonNesting = 32;
    static constexpr int maxVersionLength = 32;

    /** The process-wide checker, asking the service about this build's version. */
    static UpdateChecker& getInstance();

    UpdateChecker (juce::URL endpointToAsk, juce::String versionOfThisBuild,
                   int timeoutMs = defaultConnectionTimeoutMs);
    ~UpdateChecker() override;

    /** Starts the one request of this checker; later calls do nothing. Message thread only. */
    void startCheck();

    Status getStatus() const noexcept;

    /** The version the service reported; empty until the check has found this plug-in. */
    juce::String getLatestVersion() const;

    /** What an answer of the service says about this plug-in: the status and the version text
        it reported (empty unless the plug-in was found). */
    struct Answer
    {
        Status status = failed;
        juce::String version;
    };

    /** Reads the service's answer body, compared against the running version. */
    static Answer evaluateAnswer (const juce::MemoryBlock& body, const juce::String& versionOfThisBuild);

    static Version parseVersion (const juce::String& versionText);
    static bool isNewerVersion (const juce::String& candidate, const juce::String& reference);

    void run() override;

private:
    Status fetchStatus();
    static Answer evaluatePluginEntry (const juce::var& entry, const juce::String& versionOfThisBuild);
    void publish (Status newStatus) noexcept;
    void cancelRequest();
    void closeRequest();

    const juce::URL endpoint;
    const juce::String runningVersion;
    const int connectionTimeoutMs;

    std::atomic<int> status { idle };
    // Written once by the checker's thread before the status becomes a result, and read only
    // after such a status has been seen, so the text itself needs no lock.
    juce::String latestVersion;
    std::atomic<bool> checkStarted { false };
    // Created before the thread starts and released by it; the lock lets the destructor cancel
    // a request that is still under way instead of waiting out its time-out.
    std::unique_ptr<juce::WebInputStream> request;
    juce::CriticalSection requestLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
}
