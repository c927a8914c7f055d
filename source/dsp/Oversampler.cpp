#include "dsp/Oversampler.h"

#include <algorithm>

namespace Tarnwhelm
{
namespace
{
    // The first stage decides what folds back into the audio band. With 95 taps it is flat to
    // about 19 kHz at 44.1 kHz and about -100 dB from 25 kHz on: what folds below 19 kHz is gone,
    // and harmonics just above the band still lose 70 dB or more (fewer taps let audible
    // aliasing through, more only cost CPU). The later stages only have to keep their images out
    // of what the stages below them pass, which takes far fewer taps.
    constexpr std::array<int, 3> tapPairsOfStage { 24, 7, 5 };
}

int Oversampler::numStagesFor (int factor) noexcept
{
    return factor == 8 ? 3 : (factor == 4 ? 2 : (factor == 2 ? 1 : 0));
}

// Stage s (from 0) runs at 2^(s+1) times the host rate; its delay counts once each way.
int Oversampler::delayAtTopRate (int factor) noexcept
{
    int delay = 0;

    for (int stage = 0; stage < numStagesFor (factor); ++stage)
        delay += 2 * (2 * tapPairsOfStage[(size_t) stage] - 1) * (factor >> (stage + 1));

    return delay;
}

int Oversampler::padFor (int factor) noexcept
{
    return numStagesFor (factor) == 0 ? 0 : (factor - delayAtTopRate (factor) % factor) % factor;
}

int Oversampler::latencyFor (int factor) noexcept
{
    return numStagesFor (factor) == 0 ? 0 : (delayAtTopRate (factor) + padFor (factor)) / factor;
}

void Oversampler::prepare (int newMaxHostBlock)
{
    maxHostBlock = std::max (newMaxHostBlock, 1);

    for (auto* stages : { &upStages, &downStages })
        for (auto& channelStages : *stages)
            for (size_t stage = 0; stage < channelStages.size(); ++stage)
                channelStages[stage].prepare (tapPairsOfStage[stage], maxHostBlock << stage);

    for (auto& buffer : workBuffers)
        buffer.assign ((size_t) (maxFactor * maxHostBlock), Float4 {});

    reset();
}

void Oversampler::setFactor (int newFactor) noexcept
{
    factor = numStagesFor (newFactor) == 0 ? 1 : newFactor;
    reset();
}

void Oversampler::reset() noexcept
{
    for (auto* stages : { &upStages, &downStages })
        for (auto& channelStages : *stages)
            for (auto& stage : channelStages)
                stage.reset();

    padLine = {};
}

bool Oversampler::hasZeroState() const noexcept
{
    const auto zero = [] (const HalfBandStage& stage) { return stage.hasZeroState(); };

    for (const auto* stages : { &upStages, &downStages })
        for (const auto& channelStages : *stages)
            if (! std::all_of (channelStages.begin(), channelStages.end(), zero))
                return false;

    for (const auto& line : padLine)
        for (const auto& v : line)
            if (v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f || v[3] != 0.0f)
                return false;

    return true;
}

// The pad's samples from the end of the last block lead, the block follows them.
void Oversampler::writeDelayedByPad (int channel, const Float4* samples, int length, const LaneChannels& oversampled) noexcept
{
    const auto pad = padFor (factor);
    auto& line = padLine[(size_t) channel];

    for (int i = 0; i < length; ++i)
    {
        const auto v = i < pad ? line[(size_t) i] : samples[i - pad];

        for (int lane = 0; lane < numLanes; ++lane)
            oversampled[(size_t) lane][channel][i] = v[lane];
    }

    std::copy (samples + length - pad, samples + length, line.begin());
}

void Oversampler::upsample (const LaneChannels& host, int hostOffset, const LaneChannels& oversampled,
                            int numChannels, int numSamples) noexcept
{
    const auto stages = numStagesFor (factor);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* in = workBuffers[0].data();
        auto* out = workBuffers[1].data();

        for (int i = 0; i < numSamples; ++i)
        {
            const auto at = hostOffset + i;
            in[i] = Float4 { host[0][channel][at], host[1][channel][at], host[2][channel][at], host[3][channel][at] };
        }

        auto length = numSamples;

        for (int stage = 0; stage < stages; ++stage)
        {
            upStages[(size_t) channel][(size_t) stage].upsample (in, out, length);
            length *= 2;
            std::swap (in, out);
        }

        writeDelayedByPad (channel, in, length, oversampled);
    }
}

void Oversampler::downsample (const LaneChannels& oversampled, const LaneChannels& host, int hostOffset,
                              int numChannels, int numSamples) noexcept
{
    const auto stages = numStagesFor (factor);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* in = workBuffers[0].data();
        auto* out = workBuffers[1].data();
        auto length = numSamples * factor;

        for (int i = 0; i < length; ++i)
            in[i] = Float4 { oversampled[0][channel][i], oversampled[1][channel][i], oversampled[2][channel][i], oversampled[3][channel][i] };

        for (int stage = stages; --stage >= 0;)
        {
            length /= 2;
            downStages[(size_t) channel][(size_t) stage].downsample (in, out, length);
            std::swap (in, out);
        }

        for (int i = 0; i < numSamples; ++i)
            for (int lane = 0; lane < numLanes; ++lane)
                host[(size_t) lane][channel][hostOffset + i] = in[i][lane];
    }
}
}
