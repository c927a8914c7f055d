/*
 * Builds an OutputStage::Block that only points into the caller's buffers and vectors, so each of
 * them must outlive the block. The channel count and length are taken from `dry`, so `mix`,
 * `gain`, `output` and every band must be at least that long and that wide.
 */
#pragma once

#include "dsp/OutputStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace Tarnwhelm::Testing
{
using BandSamples = std::array<const float* const*, OutputStage::numBands>;
using Sounding = std::array<bool, OutputStage::numBands>;

/** An output stage block over the given buffers, as long and as wide as dry. */
inline OutputStage::Block makeOutputBlock (const BandSamples& bands, const Sounding& sounding, const juce::AudioBuffer<float>& dry,
                                           const std::vector<float>& mix, const std::vector<float>& gain, juce::AudioBuffer<float>& output)
{
    OutputStage::Block block;
    block.bands = bands;
    block.sounding = sounding;
    block.dry = dry.getArrayOfReadPointers();
    block.mix = mix.data();
    block.gain = gain.data();
    block.output = output.getArrayOfWritePointers();
    block.numChannels = dry.getNumChannels();
    block.numSamples = dry.getNumSamples();
    return block;
}
}
