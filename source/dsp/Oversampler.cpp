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

constexpr int Oversampler::numStagesFor (int factor) noexcept
{
    return factor == 8 ? 3 : (factor == 4 ? 2 : (factor == 2 ? 1 : 0));
}

// Stage s (from 0) runs at 2^(s+1) times the host rate; its delay counts once each way.
constexpr int Oversampler::delayAtTopRate (int factor) noexcept
{
    int delay = 0;

    for (int stage = 0; stage < numStagesFor (factor); ++stage)
        delay += 2 * (2 * tapPairsOfStage[(size_t) stage] - 1) * (factor >> (stage + 1));

    return delay;
}

constexpr int Oversampler::padFor (int factor) noexcept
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

    for (size_t stage = 0; stage < upStages.size(); ++stage)
    {
        const auto blockAtStage = maxHostBlock << stage;
        upStages[stage].prepare (tapPairsOfStage[stage], blockAtStage);
        downStages[stage].prepare (tapPairsOfStage[stage], blockAtStage);
    }

    for (auto& buffer : workBuffers)
        buffer.assign ((size_t) (maxFactor / 2 * maxHostBlock), 0.0f);

    setFactor (factor);
}

// The pad lengthens the history of the last stage on the way up, which delays by two samples at
// the top rate per sample of history: it has to be even.
void Oversampler::setFactor (int newFactor) noexcept
{
    static_assert (padFor (2) % 2 == 0 && padFor (4) % 2 == 0 && padFor (8) % 2 == 0);
    static_assert (padFor (8) / 2 <= HalfBandStage::maxExtraDelay);
    factor = numStagesFor (newFactor) == 0 ? 1 : newFactor;
    const auto lastStage = numStagesFor (factor) - 1;

    for (int stage = 0; stage < maxStages; ++stage)
        upStages[(size_t) stage].setExtraDelay (stage == lastStage ? padFor (factor) / 2 : 0);

    reset();
}

void Oversampler::setInstructionSet (InstructionSet set) noexcept
{
    for (auto* stages : { &upStages, &downStages })
        for (auto& stage : *stages)
            stage.setInstructionSet (set);
}

void Oversampler::reset() noexcept
{
    for (auto* stages : { &upStages, &downStages })
        for (auto& stage : *stages)
            stage.reset();
}

bool Oversampler::hasZeroState() const noexcept
{
    const auto zero = [] (const HalfBandStage& stage) { return stage.hasZeroState(); };
    return std::all_of (upStages.begin(), upStages.end(), zero) && std::all_of (downStages.begin(), downStages.end(), zero);
}

// Each stage writes straight into the next one's input, the last into the bands' buffer.
void Oversampler::upsample (const LaneChannels& host, int hostOffset, const LaneChannels& oversampled,
                            int numChannels, int numSamples) noexcept
{
    const auto stages = numStagesFor (factor);

    for (int lane = 0; lane < numLanes; ++lane)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto stream = streamOf (lane, channel);
            const auto* input = host[(size_t) lane][channel] + hostOffset;
            std::copy (input, input + numSamples, upStages[0].upsampleInput (stream));

            for (int stage = 0, length = numSamples; stage < stages; ++stage, length *= 2)
            {
                auto* output = stage + 1 < stages ? upStages[(size_t) stage + 1].upsampleInput (stream)
                                                  : oversampled[(size_t) lane][channel];
                upStages[(size_t) stage].upsample (stream, output, length);
            }
        }
    }
}

void Oversampler::downsample (const LaneChannels& oversampled, const LaneChannels& host, int hostOffset,
                              int numChannels, int numSamples) noexcept
{
    const auto stages = numStagesFor (factor);

    for (int lane = 0; lane < numLanes; ++lane)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto stream = streamOf (lane, channel);
            const float* input = oversampled[(size_t) lane][channel];

            for (int stage = stages; --stage >= 0;)
            {
                auto* output = stage == 0 ? host[(size_t) lane][channel] + hostOffset : workBuffers[(size_t) stage % 2].data();
                downStages[(size_t) stage].downsample (stream, input, output, numSamples << stage);
                input = output;
            }
        }
    }
}
}
