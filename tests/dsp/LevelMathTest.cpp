#include "dsp/LevelMath.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
TEST (LevelMath, SilenceQuietSineAndFullScaleDc)
{
    std::vector<float> silence (512, 0.0f), dc (512, 1.0f);
    const auto amplitude = (float) (std::pow (10.0, -80.0 / 20.0) * std::sqrt (2.0));
    const auto sine = Testing::makeSine (1, 4800, 1000.0, 48000.0, amplitude);

    EXPECT_EQ (computeRmsDb (silence.data(), 512), -60.0f);
    EXPECT_NEAR (computeRmsDb (sine.getReadPointer (0), 4800), -80.0f, 0.01f);
    EXPECT_EQ (computeRmsDb (dc.data(), 512), 0.0f);
}
}
