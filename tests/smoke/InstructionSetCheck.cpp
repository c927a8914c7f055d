// Runs the signal path once with each instruction set this machine supports and requires the
// outputs to be identical, bit for bit. scripts/test-windows runs it under Wine, where the wide
// kernels come from another compiler and calling convention than on Linux. With --require-avx2 a
// machine without AVX2 fails the check instead of comparing nothing.

#include "dsp/InstructionSet.h"
#include "dsp/MultibandEngine.h"

#include <cstring>
#include <iostream>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int numBlocks = 40;

    // Every band driven through a curve of its own, crossovers that move every block, and now and
    // then a mono block.
    juce::AudioBuffer<float> render (InstructionSet set, int oversampling)
    {
        MultibandEngine engine;
        engine.setInstructionSet (set);
        engine.setOversampling (oversampling);
        engine.prepare (sampleRate, blockSize);

        for (size_t band = 0; band < 4; ++band)
            engine.bands[band] = { 0.3f + 0.2f * (float) band, (int) band + 1, -3.0f * (float) band, 0.5f, false, false };

        juce::AudioBuffer<float> output (2, numBlocks * blockSize);
        output.clear();
        juce::Random random (3);

        for (int b = 0; b < numBlocks; ++b)
        {
            engine.crossoverFrequency = { 150.0f + 10.0f * (float) b, 1000.0f + 30.0f * (float) b, 5000.0f + 100.0f * (float) b };
            engine.updateCrossover();

            juce::AudioBuffer<float> block (b % 5 == 4 ? 1 : 2, blockSize);

            for (int c = 0; c < block.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, 0.5f * std::sin (0.02f * (float) ((c + 1) * (b * blockSize + i))) + 0.4f * random.nextFloat() - 0.2f);

            engine.process (block);

            for (int c = 0; c < block.getNumChannels(); ++c)
                output.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        return output;
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
}
}

int main (int argc, char** argv)
{
    using namespace Tarnwhelm;
    const auto requireAvx2 = argc > 1 && std::strcmp (argv[1], "--require-avx2") == 0;

    if (! isSupported (InstructionSet::avx2))
    {
        std::cout << "AVX2 is not available here: only the four-lane kernels run" << std::endl;
        return requireAvx2 ? 1 : 0;
    }

    auto failures = 0;

    for (auto oversampling : { 1, 2, 4, 8 })
    {
        const auto same = identical (render (InstructionSet::fourLanes, oversampling), render (InstructionSet::avx2, oversampling));
        std::cout << "oversampling " << oversampling << "x: the AVX2 and four-lane kernels give "
                  << (same ? "identical output" : "DIFFERENT output") << std::endl;
        failures += same ? 0 : 1;
    }

    return failures == 0 ? 0 : 1;
}
