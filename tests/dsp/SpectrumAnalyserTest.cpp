/*
 * Tests how the analyser gathers input and output blocks into 2048-sample frames and publishes
 * each one as it fills, whatever the block size. The audio side calls captureInput then pushOutput
 * per block, and a reader calls takeNewestFrame and then reads readerFrame. The tests cover
 * publish timing and content, frames spanning blocks, an oversized block, mono input, the window,
 * and a concurrent reader that must never see a half-written frame.
 */
#include "dsp/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Tarnwhelm
{
namespace
{
    /** Feeds numBlocks blocks; sample value = running sample index, output = minus that.
        Returns the block numbers (1-based) after which a new frame was available. */
    std::vector<int> feed (SpectrumAnalyser& analyser, int blockSize, int numBlocks, bool mono = false)
    {
        std::vector<int> publishedAfter;
        std::vector<float> input ((size_t) blockSize), output ((size_t) blockSize);
        // The counter is reset on each call, so every sample's value is its index since the start
        // of that feed.
        static int counter = 0;
        counter = 0;

        for (int b = 1; b <= numBlocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                input[(size_t) i] = (float) counter++;
                output[(size_t) i] = -input[(size_t) i];
            }

            // Mono only drops the right input; both branches of the output conditional pass the
            // same pointer.
            analyser.captureInput (input.data(), mono ? nullptr : input.data(), blockSize);
            analyser.pushOutput (output.data(), mono ? output.data() : output.data(), blockSize);

            // This is true only when a frame has been published since the previous take.
            if (analyser.takeNewestFrame())
                publishedAfter.push_back (b);
        }

        return publishedAfter;
    }
}

TEST (SpectrumAnalyser, PublishesAFrameEvery2048Samples)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0, 512);
    // Four 512-sample blocks fill 2048 samples, so frames land after blocks 4, 8 and 12, and the
    // third covers samples 4096 to 6143.
    EXPECT_EQ (feed (analyser, 512, 12), (std::vector<int> { 4, 8, 12 }));
    EXPECT_EQ (analyser.readerFrame().sequence, 3);
    EXPECT_EQ (analyser.readerFrame().inputLeft[0], 4096.0f);
    EXPECT_EQ (analyser.readerFrame().outputRight[2047], -6143.0f);

    SpectrumAnalyser small;
    small.prepare (44100.0, 100);
    // Block 21 brings the total to 2100, completing frame 1 at 2048; block 41 brings it to 4100,
    // completing frame 2 at 4096.
    EXPECT_EQ (feed (small, 100, 41), (std::vector<int> { 21, 41 }));
    EXPECT_EQ (small.readerFrame().sequence, 2);
    EXPECT_EQ (small.readerFrame().sampleRate, 44100.0);
    // The 21st block's last 52 samples started the second frame.
    EXPECT_EQ (small.readerFrame().inputLeft[0], 2048.0f);
}

// Blocks that do not divide the frame size: the frame that spans several of them still holds
// every pair in order, the part of a block past a frame's end included.
TEST (SpectrumAnalyser, FramesSpanningBlocksHoldEveryPairInOrder)
{
    for (const auto blockSize : { 100, 300, 2047 })
    {
        SpectrumAnalyser analyser;
        analyser.prepare (48000.0, blockSize);
        // Each run exceeds 4096 samples, for example 14 × 300 = 4200, so it has at least two
        // frames.
        const auto published = feed (analyser, blockSize, 4096 / blockSize + 1);
        ASSERT_FALSE (published.empty());
        const auto& frame = analyser.readerFrame();
        // Frame n starts at sample 2048(n - 1), so consecutive frames neither overlap nor skip
        // samples.
        const auto first = (float) (2048 * (frame.sequence - 1));

        for (size_t i = 0; i < (size_t) AnalyserFrame::size; ++i)
        {
            ASSERT_EQ (frame.inputLeft[i], first + (float) i) << blockSize;
            ASSERT_EQ (frame.inputRight[i], first + (float) i) << blockSize;
            ASSERT_EQ (frame.outputLeft[i], -(first + (float) i)) << blockSize;
            ASSERT_EQ (frame.outputRight[i], -(first + (float) i)) << blockSize;
        }
    }
}

TEST (SpectrumAnalyser, AnOversizedBlockKeepsItsNewest2048Samples)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0, 512);
    // A single 4096-sample block publishes once, holding samples 2048 to 4095.
    EXPECT_EQ (feed (analyser, 4096, 1), (std::vector<int> { 1 }));
    EXPECT_EQ (analyser.readerFrame().inputLeft[0], 2048.0f);
    EXPECT_EQ (analyser.readerFrame().outputLeft[2047], -4095.0f);
    // The older half of the block was not left pending as a second frame.
    EXPECT_FALSE (analyser.takeNewestFrame());
}

TEST (SpectrumAnalyser, MonoFillsBothSides)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0, 512);
    feed (analyser, 512, 4, true);
    const auto& frame = analyser.readerFrame();
    EXPECT_EQ (frame.inputRight, frame.inputLeft);
    EXPECT_EQ (frame.outputRight, frame.outputLeft);
}

TEST (SpectrumAnalyser, WindowIsASymmetricHann)
{
    SpectrumAnalyser analyser;
    // The window is a 2048-point symmetric Hann: zero at both ends, about 1 near index 1023. Its
    // sum is 1023.5, so windowGain is 2 over that sum.
    EXPECT_EQ (analyser.window.front(), 0.0f);
    EXPECT_NEAR (analyser.window.back(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (analyser.window[1023], 1.0f, 1.0e-5f);
    EXPECT_NEAR (analyser.windowGain, 2.0f / 1023.5f, 1.0e-6f);
    EXPECT_EQ (analyser.fft.getSize(), 2048);
}

// Every frame the writer fills carries its sequence number in every sample; a reader that
// ever sees two different numbers in one frame has caught a frame being written.
TEST (SpectrumAnalyser, ConcurrentReaderNeverSeesATornFrame)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0, 256);
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, taken { 0 };

    std::thread reader ([&]
    {
        juce::int64 last = 0;

        while (! done.load())
        {
            if (! analyser.takeNewestFrame())
                continue;

            const auto& frame = analyser.readerFrame();
            const auto expected = (float) frame.sequence;
            // Sequence numbers must also strictly increase between taken frames.
            bool consistent = frame.sequence > last;

            for (size_t i = 0; i < frame.inputLeft.size(); ++i)
                consistent = consistent && frame.inputLeft[i] == expected && frame.outputRight[i] == -expected;

            torn += consistent ? 0 : 1;
            last = frame.sequence;
            ++taken;
        }
    });

    std::vector<float> input (256), output (256);

    // Eight 256-sample blocks make exactly one 2048-sample frame, so frame n is filled with n
    // alone, and its sequence is n.
    for (int frameNumber = 1; frameNumber <= 20000; ++frameNumber)
    {
        std::fill (input.begin(), input.end(), (float) frameNumber);
        std::fill (output.begin(), output.end(), -(float) frameNumber);

        for (int b = 0; b < 8; ++b)
        {
            analyser.captureInput (input.data(), input.data(), 256);
            analyser.pushOutput (output.data(), output.data(), 256);
        }
    }

    // The reader is stopped only after the writer finishes; at least one take is required so the
    // check is not vacuous.
    done = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (taken.load(), 0);
}
}
