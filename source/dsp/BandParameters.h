#pragma once

namespace Tarnwhelm
{
/** One band's values as the processor hands them to the engine each block. */
struct BandParameters
{
    float drive = 0.0f;
    int type = 0;
    float outputDb = 0.0f;
    float feedback = 0.0f;
    bool solo = false;
    bool mute = false;
};
}
