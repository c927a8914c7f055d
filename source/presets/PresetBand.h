#pragma once

namespace Tarnwhelm
{
/** One band of a preset, in real-world units: drive 0 to 1, type as the saturation type index,
    output in dB, feedback 0 to 1. */
struct PresetBand
{
    float drive = 0.0f;
    int type = 0;
    float output = 0.0f;
    float feedback = 0.0f;
};
}
