/*
 * Drives audio through hosted VST3 instances and reports whether every checked output block stays
 * finite and within OutputBound::limit. run first plays automated test signal at each of seven
 * sample rates on a fresh instance, switching oversampling through the saved state partway and
 * then forcing a block larger than the announced maximum. It then checks prepare/release cycles,
 * bypass toggling, latency kept while bypassed, sixteen simultaneous instances and recovery from
 * non-finite input. Several of these skip silently when an instance cannot be created. Blocks,
 * instances and automation events are tallied in the shared CheckReport.
 */
#include "Vst3ProcessingChecks.h"

#include "AudioThreadTally.h"
#include "BlockProcessing.h"
#include "FactoryPresetStates.h"
#include "OutputBound.h"
#include "RandomAutomation.h"
#include "TestSignal.h"

#include "dsp/Oversampler.h"

#include <array>
#include <limits>

namespace Tarnwhelm::Conformance
{
namespace
{
// Common rates plus a fractional rate and one above a megahertz, so code that assumes ordinary
// rates is exercised.
constexpr double sampleRates[] { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 1234.5678, 1234567.8 };
constexpr int manyInstances = 16;
// Prepare/release cycles; over the seven rates each rate is used two or three times.
constexpr int cycles = 20;
// Tails in silence may cost more than loud input only by this factor before denormals are suspected.
constexpr double denormalSuspicionRatio = 20.0;

juce::String rateText (double sampleRate)
{
    // Four decimals, then trailing zeros and a bare point are trimmed: 44100 gives "44100.0000",
    // "44100.", "44100 Hz"; zero trimming stops at the point, so 8000 keeps its zeros.
    return juce::String (sampleRate, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " Hz";
}

// The choice travels in the state block, as a host that restores a project delivers it.
bool chooseOversampling (juce::AudioPluginInstance& instance, int factor)
{
    juce::MemoryBlock hostedState;
    instance.getStateInformation (hostedState);
    // An empty result means the state could not be rewritten; the instance is then left untouched
    // and the choice fails.
    const auto changed = withOversampling (unwrapHostedVst3State (hostedState), factor);

    if (changed.isEmpty())
        return false;

    const auto wrapped = wrapAsHostedVst3State (changed);
    instance.setStateInformation (wrapped.getData(), (int) wrapped.getSize());

    // The effect reports its new latency through its own message thread, the host through ours.
    for (int wait = 0; wait < 100 && instance.getLatencySamples() != Oversampler::latencyFor (factor); ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // True only if the latency arrived within that wait.
    return instance.getLatencySamples() == Oversampler::latencyFor (factor);
}

// Runs a fixed number of blocks of test signal with random automation; the first problem found.
juce::String processAutomated (juce::AudioPluginInstance& instance, double sampleRate, int numBlocks,
                               juce::int64 seed, CheckReport& report)
{
    TestSignal signal (sampleRate, seed);
    RandomAutomation automation (seed);
    // One seed drives the signal, the automation and the block sizes, so a failing run repeats
    // exactly with the same seed.
    juce::Random blockSizes (seed);
    juce::AudioBuffer<float> buffer (2, Vst3ProcessingChecks::maximumBlockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        // Sizes are uniform over 1..maximumBlockSize, since the upper end of the range is
        // excluded.
        const auto n = blockSizes.nextInt ({ 1, Vst3ProcessingChecks::maximumBlockSize + 1 });
        report.addAutomationEvents (automation.automate (instance));
        signal.fill (buffer, n);
        processSamples (instance, buffer, n);
        report.addBlocks (1);

        // Only the n samples just produced are checked, and the first violation ends the run with
        // its block index.
        if (const auto violation = OutputBound::findViolation (buffer, 2, n); violation.isNotEmpty())
            return "block " + juce::String (block) + ": " + violation;
    }

    return {};
}
}

Vst3ProcessingChecks::Vst3ProcessingChecks (Vst3Host& vst3Host, CheckReport& checkReport, const ConformanceOptions& conformanceOptions)
    : host (vst3Host), report (checkReport), options (conformanceOptions)
{
}

void Vst3ProcessingChecks::run()
{
    for (const auto sampleRate : sampleRates)
        runAutomatedAudio (sampleRate);

    checkPrepareReleaseCycles();
    checkBypassToggling();
    checkBypassKeepsLatency();
    checkManyInstances();
    checkNonFiniteRecovery();
}

void Vst3ProcessingChecks::runAutomatedAudio (double sampleRate)
{
    auto instance = host.createInstance (sampleRate, maximumBlockSize);

    if (! report.check ("vst3: instance at " + rateText (sampleRate), instance != nullptr, host.getError()))
        return;

    report.addInstances (1);
    TestSignal signal (sampleRate);
    // Each rate gets its own automation sequence, seeded by the rate truncated to an integer.
    RandomAutomation automation ((juce::int64) sampleRate);
    juce::Random blockSizes (7);
    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    CpuPerSample cpu;
    AudioThreadTally audioThread;
    juce::String violation;
    auto peak = 0.0f;
    // With secondsPerRate 1 at 48000 Hz this is 48000 samples.
    const auto totalSamples = (juce::int64) (options.secondsPerRate * sampleRate);
    // The second half of the run steps through 2x, 4x and 8x oversampling while audio runs; a
    // short run at a low rate goes on until every step has been taken.
    constexpr std::array<int, 3> oversamplingSteps { 2, 4, 8 };
    auto oversamplingStep = 0;
    auto oversamplingFollowed = true;

    // The loop outlives totalSamples until all three oversampling steps are taken, and ends early
    // on the first bound violation.
    for (juce::int64 done = 0; (done < totalSamples || oversamplingStep < (int) oversamplingSteps.size()) && violation.isEmpty();)
    {
        // Steps fall at one half, two thirds and five sixths of the run: for 60000 samples at
        // 30000, 40000 and 50000, each taken at the first block boundary at or past its mark.
        const auto stepDue = totalSamples / 2 + (totalSamples / 6) * oversamplingStep;

        if (oversamplingStep < (int) oversamplingSteps.size() && done >= stepDue)
            oversamplingFollowed = chooseOversampling (*instance, oversamplingSteps[(size_t) oversamplingStep++]) && oversamplingFollowed;

        const auto n = blockSizes.nextInt ({ 1, maximumBlockSize + 1 });
        report.addAutomationEvents (automation.automate (*instance));
        // Silence is judged before the fill, and the timing below is booked as silent or loud
        // accordingly, giving separate per-sample costs for tails and loud input.
        const auto silent = signal.isSilent();
        signal.fill (buffer, n);

        const auto start = juce::Time::getHighResolutionTicks();
        audioThread.count ([&] { processSamples (*instance, buffer, n); });
        cpu.add (silent, juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start), n);

        violation = OutputBound::findViolation (buffer, 2, n);
        peak = juce::jmax (peak, OutputBound::peak (buffer, 2, n));
        done += n;
        report.addBlocks (1);
    }

    report.check ("vst3: " + juce::String (options.secondsPerRate) + " s automated at " + rateText (sampleRate)
                      + ", blocks 1.." + juce::String (maximumBlockSize) + ", finite and within ±"
                      + juce::String (OutputBound::limit),
                  violation.isEmpty(), violation);
    report.check ("vst3: oversampling 2x, 4x and 8x taken from the state while automated at " + rateText (sampleRate)
                      + ", latency following",
                  oversamplingFollowed && oversamplingStep == (int) oversamplingSteps.size());
    report.note ("peak " + juce::String (peak, 2) + ", CPU per sample: tails " + juce::String (cpu.silentNanoseconds(), 1)
                 + " ns, loud input " + juce::String (cpu.loudNanoseconds(), 1) + " ns");
    // Passes while the silent cost stays below 20 times the loud one: 50 ns loud allows just under
    // 1000 ns on tails.
    report.check ("vst3: no denormal slowdown on tails at " + rateText (sampleRate),
                  cpu.silentNanoseconds() < denormalSuspicionRatio * cpu.loudNanoseconds());
    audioThread.check (report, "vst3: automated at " + rateText (sampleRate));
    // Reuses this instance so the oversized block follows a long run at maximumBlockSize.
    checkOversizedBlock (*instance, sampleRate);
    instance->releaseResources();
}

void Vst3ProcessingChecks::checkOversizedBlock (juce::AudioPluginInstance& instance, double sampleRate)
{
    // VST3 forbids blocks above the announced maximum (JUCE's client maps channels through
    // scratch buffers of that size), so the host announces the larger size first, as hosts do.
    constexpr int oversized = 4 * maximumBlockSize + 3;
    // Releasing before re-preparing lets the larger maximum of 4 × 512 + 3 = 2051 samples take
    // effect; that size is also not a multiple of the earlier maximum.
    instance.releaseResources();
    instance.prepareToPlay (sampleRate, oversized);
    TestSignal signal (sampleRate, 3);
    juce::AudioBuffer<float> buffer (2, oversized);
    signal.fill (buffer, oversized);
    processSamples (instance, buffer, oversized);
    report.addBlocks (1);
    const auto violation = OutputBound::findViolation (buffer, 2, oversized);
    report.check ("vst3: block of " + juce::String (oversized) + " samples after running with " + juce::String (maximumBlockSize)
                      + " at " + rateText (sampleRate),
                  violation.isEmpty(), violation);
}

void Vst3ProcessingChecks::checkPrepareReleaseCycles()
{
    auto instance = host.createInstance (48000.0, maximumBlockSize);

    if (instance == nullptr)
        return;

    report.addInstances (1);
    juce::String problem;

    for (int cycle = 0; cycle < cycles && problem.isEmpty(); ++cycle)
    {
        // The modulo walks the rate list in order, wrapping after the seventh rate.
        const auto sampleRate = sampleRates[cycle % std::size (sampleRates)];
        instance->releaseResources();
        instance->prepareToPlay (sampleRate, maximumBlockSize);
        // Each cycle runs 40 blocks seeded with its cycle index.
        problem = processAutomated (*instance, sampleRate, 40, cycle, report);
    }

    report.check ("vst3: " + juce::String (cycles) + " prepare/release cycles across sample rates", problem.isEmpty(), problem);
}

void Vst3ProcessingChecks::checkBypassToggling()
{
    auto instance = host.createInstance (48000.0, maximumBlockSize);

    if (instance == nullptr)
        return;

    report.addInstances (1);
    auto* hostBypass = instance->getBypassParameter();
    // Index 3 is used as the effect's own bypass, as the reported labels name it.
    auto* effectBypass = instance->getParameters()[3];
    TestSignal signal (48000.0);
    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    juce::String problem;

    for (int block = 0; block < 400 && problem.isEmpty(); ++block)
    {
        // The effect's bypass flips every 7 blocks and the host's every 11, so over 400 blocks all
        // four on/off combinations occur, with transitions at unaligned moments.
        effectBypass->setValue ((block / 7) % 2 == 0 ? 0.0f : 1.0f);

        // When the client offers no host bypass, only the effect's is toggled.
        if (hostBypass != nullptr)
            hostBypass->setValue ((block / 11) % 2 == 0 ? 0.0f : 1.0f);

        report.addAutomationEvents (2);
        signal.fill (buffer, 128);
        processSamples (*instance, buffer, 128);
        report.addBlocks (1);
        problem = OutputBound::findViolation (buffer, 2, 128);
    }

    report.check ("vst3: effect and host bypass toggled while processing", problem.isEmpty(), problem);
}

// The host delays every other track by the latency the effect reports; bypassed by either
// control, the effect keeps that delay.
void Vst3ProcessingChecks::checkBypassKeepsLatency()
{
    // 12 blocks of 256 give 3072 samples of recorded input and output to compare.
    constexpr int factor = 4, blockSize = 256, numBlocks = 12;

    // Each bypass route gets a fresh instance, so the other bypass is never left engaged.
    for (const auto useHostBypass : { true, false })
    {
        auto instance = host.createInstance (48000.0, maximumBlockSize);

        if (instance == nullptr)
            return;

        report.addInstances (1);
        // Oversampling is chosen through the state before bypassing, so the effect already reports
        // the 4x latency when bypass is engaged.
        const auto oversampled = chooseOversampling (*instance, factor);
        auto* bypass = useHostBypass ? instance->getBypassParameter() : instance->getParameters()[3];

        if (bypass != nullptr)
            bypass->setValue (1.0f);

        TestSignal signal (48000.0, 9);
        juce::AudioBuffer<float> input (2, numBlocks * blockSize), output (2, numBlocks * blockSize), block (2, blockSize);

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            signal.fill (block, blockSize);

            // The input is recorded before processing because processSamples overwrites block in
            // place.
            for (int channel = 0; channel < 2; ++channel)
                input.copyFrom (channel, start, block, channel, 0, blockSize);

            processSamples (*instance, block, blockSize);

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, block, channel, 0, blockSize);
        }

        report.addBlocks (numBlocks);
        const auto latency = instance->getLatencySamples();
        // Compares output with input shifted by the latency the instance reports at this point.
        const auto mismatch = findDelayMismatch (input, output, latency);
        // Passes only if oversampling was followed, a bypass parameter exists, the latency equals
        // that of 4x and the delayed output matches.
        report.check (juce::String ("vst3: ") + (useHostBypass ? "host bypass" : "the effect's Bypass") + " at 4x plays the input "
                          + juce::String (Oversampler::latencyFor (factor)) + " samples late, the latency it reports",
                      oversampled && bypass != nullptr && latency == Oversampler::latencyFor (factor) && mismatch.isEmpty(),
                      "latency " + juce::String (latency) + " " + mismatch);
    }
}

void Vst3ProcessingChecks::checkManyInstances()
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    // All instances are created first and kept alive together, so they coexist while each is
    // processed in turn.
    for (int i = 0; i < manyInstances; ++i)
        if (auto instance = host.createInstance (44100.0, maximumBlockSize))
            instances.push_back (std::move (instance));

    report.addInstances ((juce::int64) instances.size());
    juce::String problem;

    // Each instance gets 100 blocks seeded with its index, and processing stops at the first
    // problem.
    for (size_t i = 0; i < instances.size() && problem.isEmpty(); ++i)
        problem = processAutomated (*instances[i], 44100.0, 100, (juce::int64) i, report);

    // Also fails when fewer than 16 instances could be created.
    report.check ("vst3: " + juce::String (manyInstances) + " instances at once",
                  (int) instances.size() == manyInstances && problem.isEmpty(), problem);
}

void Vst3ProcessingChecks::checkNonFiniteRecovery()
{
    auto instance = host.createInstance (48000.0, maximumBlockSize);

    if (instance == nullptr)
        return;

    report.addInstances (1);
    // Parameter 7 is raised to 0.8 before the non-finite block.
    auto& drive = *instance->getParameters()[7];
    drive.setValue (0.8f);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // One NaN and both infinities on different channels and sample positions; every other sample
    // is silence.
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 30, -std::numeric_limits<float>::infinity());
    // This block's output is not checked; only recovery afterwards is required.
    processSamples (*instance, buffer, 256);
    report.addBlocks (1);

    TestSignal signal (48000.0);
    juce::String problem;

    // 200 blocks of ordinary signal must then all stay finite and within bound.
    for (int block = 0; block < 200 && problem.isEmpty(); ++block)
    {
        signal.fill (buffer, 256);
        processSamples (*instance, buffer, 256);
        report.addBlocks (1);
        problem = OutputBound::findViolation (buffer, 2, 256);
    }

    report.check ("vst3: finite output after a block with NaN and infinity", problem.isEmpty(), problem);
}
}
