// Times the processor on 20 s of stereo 48 kHz audio in blocks of 512 for several settings and
// compares it with two peers run through lilv on the same input, block size and clock. The ratio
// to the LSP crossover pairs every pass of ours with a pass of LSP's right before it.
#include "PeerPlugin.h"

#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numSamples = 20 * 48000;
    constexpr int runs = 7;

    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    struct Input
    {
        std::vector<float> left, right;
    };

    Input makeInput (bool silent)
    {
        Input input { std::vector<float> (numSamples), std::vector<float> (numSamples) };
        juce::Random random (42);

        for (int i = 0; ! silent && i < numSamples; ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto music = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                             + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1250.0 * t);
            input.left[(size_t) i] = (float) music + 0.05f * (random.nextFloat() - 0.5f);
            input.right[(size_t) i] = (float) music * 0.8f + 0.05f * (random.nextFloat() - 0.5f);
        }

        return input;
    }

    // A busy neighbour or a clock change only ever adds time, so the fastest pass is the one
    // nearest to what the work itself costs.
    double fastest (const std::vector<double>& values)
    {
        return *std::min_element (values.begin(), values.end());
    }

    using Pass = std::function<void (int start, int count)>;

    /** Thread CPU time of one pass over the whole input, per stereo sample in ns. */
    double timePass (const Pass& processBlock)
    {
        const auto start = threadSeconds();

        for (int position = 0; position < numSamples; position += blockSize)
            processBlock (position, std::min (blockSize, numSamples - position));

        return (threadSeconds() - start) * 1.0e9 / numSamples;
    }

    /** The LSP crossover, whose cost every ratio is taken against. Its passes are kept for its
        own row. */
    struct Reference
    {
        Pass pass;
        std::vector<double> passNs;
    };

    struct Timing
    {
        double ns = 0.0;       // the fastest pass
        double perPeer = 0.0;  // over the fastest pass of the reference in the same runs; 0 without one
    };

    /** Each run times a pass of the reference right before a pass of ours, so that both sides
        see the machine in the same state, however its speed drifts during the whole run. */
    Timing timeRuns (const Pass& processBlock, Reference* reference)
    {
        std::vector<double> perSample, referencePerSample;

        for (int run = 0; run < runs; ++run)
        {
            if (reference != nullptr)
                referencePerSample.push_back (timePass (reference->pass));

            perSample.push_back (timePass (processBlock));
        }

        if (reference == nullptr)
            return { fastest (perSample), 0.0 };

        reference->passNs.insert (reference->passNs.end(), referencePerSample.begin(), referencePerSample.end());
        return { fastest (perSample), fastest (perSample) / fastest (referencePerSample) };
    }

    void setValue (juce::RangedAudioParameter& parameter, float value)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    void set (TarnwhelmProcessor& processor, const juce::String& id, float value)
    {
        setValue (*processor.parameters.getParameter (id), value);
    }

    struct Setting
    {
        std::string name;
        std::function<void (TarnwhelmProcessor&)> configure;
        /** Builds what runs before each block; it looks its parameters up once, as a host does. */
        std::function<std::function<void (int block)> (TarnwhelmProcessor&)> automation;
        bool silentInput = false;
        double goal = 0.0; // the largest cost aimed at, as a multiple of the LSP crossover; 0 for none
    };

    Timing timeProcessor (const Setting& setting, Reference* reference)
    {
        TarnwhelmProcessor processor;
        setting.configure (processor);
        processor.prepareToPlay (sampleRate, blockSize);
        const auto input = makeInput (setting.silentInput);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto automate = setting.automation ? setting.automation (processor) : std::function<void (int)>();
        int block = 0;

        return timeRuns ([&] (int start, int count)
        {
            if (automate)
                automate (block++);

            buffer.setSize (2, count, false, false, true);
            buffer.copyFrom (0, 0, input.left.data() + start, count);
            buffer.copyFrom (1, 0, input.right.data() + start, count);
            processor.processBlock (buffer, midi);
        }, reference);
    }

    /** A pass of the peer over the music input; the pass keeps the peer and the input it refers to. */
    Pass peerPass (PeerPlugin& peer)
    {
        auto input = std::make_shared<const Input> (makeInput (false));
        auto output = std::make_shared<Input> (Input { std::vector<float> (blockSize), std::vector<float> (blockSize) });

        return [&peer, input, output] (int start, int count)
        {
            peer.process (input->left.data() + start, input->right.data() + start, output->left.data(), output->right.data(), count);
        };
    }

    // Tape, Tube, Digital and Wavefolder: one curve per band.
    constexpr std::array<int, 4> heavyTypes { 0, 1, 4, 5 };

    void heavy (TarnwhelmProcessor& processor)
    {
        using namespace ParameterIDs;

        for (int band = 0; band < numBands; ++band)
        {
            set (processor, bandDrive (band), 0.4f + 0.15f * (float) band);
            set (processor, bandType (band), (float) heavyTypes[(size_t) band]);
            set (processor, bandFeedback (band), 0.5f);
            set (processor, bandOutput (band), -3.0f);
        }

        set (processor, tilt, 0.3f);
        set (processor, body, 0.6f);
        set (processor, air, 0.7f);
        set (processor, mix, 0.5f);
    }

    void curveAlone (TarnwhelmProcessor& processor, int type)
    {
        set (processor, ParameterIDs::bandDrive (1), 0.6f);
        set (processor, ParameterIDs::bandType (1), (float) type);
    }

    std::function<void (int)> moveCrossovers (TarnwhelmProcessor& processor)
    {
        std::array<juce::RangedAudioParameter*, 3> crossovers {};

        for (size_t k = 0; k < crossovers.size(); ++k)
            crossovers[k] = processor.parameters.getParameter (ParameterIDs::crossover ((int) k));

        return [crossovers] (int block)
        {
            setValue (*crossovers[0], 150.0f + 50.0f * (float) (block % 5));
            setValue (*crossovers[1], 1000.0f + 100.0f * (float) (block % 7));
            setValue (*crossovers[2], 5000.0f + 300.0f * (float) (block % 3));
        };
    }

    std::vector<Setting> settings()
    {
        std::vector<Setting> list {
            { "defaults", [] (auto&) {}, nullptr, false, 0.6 },
            { "heavy", heavy, moveCrossovers, false, 1.0 },
            // Judged by its cost over heavy: at most 1.10.
            { "heavy + auto gain", [] (auto& p) { heavy (p); p.setAutoGain (true); }, moveCrossovers, false, 0.0 },
        };

        for (const auto factor : { 2, 4, 8 })
        {
            const auto oversampledHeavy = [factor] (TarnwhelmProcessor& p) { heavy (p); p.setOversampling (factor); };
            list.push_back ({ "heavy " + std::to_string (factor) + "x", oversampledHeavy, moveCrossovers, false, factor == 4 ? 2.5 : 0.0 });
        }

        const auto names = saturationTypeNames();

        for (int type = 0; type < names.size(); ++type)
        {
            // Digital and Wavefolder are the costly curves, with a goal of their own.
            const auto goal = names[type] == "Digital" || names[type] == "Wavefolder" ? 0.7 : 0.6;
            list.push_back ({ (names[type] + " alone").toStdString(), [type] (auto& p) { curveAlone (p, type); }, nullptr, false, goal });
        }

        list.push_back ({ "bypass", [] (auto& p) { set (p, ParameterIDs::bypass, 1.0f); }, nullptr, false, 0.05 });
        list.push_back ({ "silence", [] (auto&) {}, nullptr, true, 0.05 });
        return list;
    }
}
}

// An optional argument runs only the settings whose name contains it; "=name" runs only the setting
// of exactly that name (for profiling one of them).
int main (int argc, char** argv)
{
    using namespace Tarnwhelm;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    PeerPlugin lsp ("http://lsp-plug.in/plugins/lv2/crossover_stereo",
                    { { "ife_l", 0.0f }, { "ofe_l", 0.0f }, { "ife_r", 0.0f }, { "ofe_r", 0.0f } },
                    48000.0, 512);
    PeerPlugin calf ("http://calf.sourceforge.net/plugins/MultibandEnhancer",
                     { { "drive0", 1.0f }, { "drive1", 1.0f }, { "drive2", 1.0f }, { "drive3", 1.0f } },
                     48000.0, 512);

    Reference lspReference { lsp.isLoaded() ? peerPass (lsp) : Pass() };
    auto* reference = lsp.isLoaded() ? &lspReference : nullptr;
    const auto calfNs = calf.isLoaded() ? timeRuns (peerPass (calf), nullptr).ns : 0.0;
    const auto realtime = [] (double ns) { return ns > 0.0 ? 1.0e9 / (ns * 48000.0) : 0.0; };

    std::printf ("%-22s %12s %12s %10s %10s %8s\n", "setting", "ns/sample", "realtime x", "/ LSP", "/ Calf", "goal");

    const std::string filter = argc > 1 ? argv[1] : "";
    const auto exact = filter.rfind ("=", 0) == 0;
    double heavyNs = 0.0;

    for (const auto& setting : settings())
    {
        if (exact ? setting.name != filter.substr (1) : setting.name.find (filter) == std::string::npos)
            continue;

        const auto timing = timeProcessor (setting, reference);
        const auto ns = timing.ns;
        const auto ratio = [] (double value) { return value > 0.0 ? juce::String (value, 3) : juce::String ("-"); };
        const auto goal = setting.goal > 0.0 ? "<= " + juce::String (setting.goal, 2) : juce::String();
        std::printf ("%-22s %12.2f %12.1f %10s %10s %8s\n", setting.name.c_str(), ns, realtime (ns),
                     ratio (timing.perPeer).toRawUTF8(), ratio (calfNs > 0.0 ? ns / calfNs : 0.0).toRawUTF8(), goal.toRawUTF8());

        // The oversampled rows and Auto Gain are judged by what they cost over the same setting at
        // the host rate without them.
        if (setting.name == "heavy")
            heavyNs = ns;
        else if (setting.name.rfind ("heavy ", 0) == 0 && heavyNs > 0.0)
            std::printf ("%-22s %12.2f x heavy\n", (setting.name + " cost").c_str(), ns / heavyNs);
    }

    if (! lspReference.passNs.empty())
    {
        const auto lspNs = fastest (lspReference.passNs);
        std::printf ("%-22s %12.2f %12.1f\n", "peer: LSP crossover", lspNs, realtime (lspNs));
    }
    if (calfNs > 0.0)
        std::printf ("%-22s %12.2f %12.1f\n", "peer: Calf enhancer", calfNs, realtime (calfNs));

    return 0;
}
