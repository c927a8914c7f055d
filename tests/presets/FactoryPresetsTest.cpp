/*
 * Pins the factory preset table: its size, order and unique names, which presets each category
 * lists, the exact values of sample records, the neutral Init record, and that concurrent first
 * use builds one table. Preset IDs here are 1-based table positions, so ID n is
 * getFactoryPresets()[n - 1]. The comparison helpers check every field of a record, floats with
 * gtest's float tolerance and the rest exactly. Failures are tagged with the preset name and band
 * index.
 */
#include "presets/FactoryPresets.h"
#include "presets/PresetNavigator.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace Tarnwhelm
{
namespace
{
    // One category name with the 1-based IDs it must list, in table order.
    struct CategoryCase
    {
        const char* category;
        std::vector<int> ids;
    };

    // The nine lists hold 5 + 6 + 5 + 7 + 6 + 6 + 7 + 7 + 9 = 58 IDs, each of 1 to 58 once: IDs 1
    // to 13 are spread over the categories, and 14 to 58 follow in runs of five in category order.
    const std::vector<CategoryCase> categoryCases {
        { "Drums",        { 14, 15, 16, 17, 18 } },
        { "Bass",         { 6, 19, 20, 21, 22, 23 } },
        { "Vocals",       { 24, 25, 26, 27, 28 } },
        { "Guitars",      { 4, 5, 29, 30, 31, 32, 33 } },
        { "Keys",         { 2, 34, 35, 36, 37, 38 } },
        { "Synths",       { 10, 39, 40, 41, 42, 43 } },
        { "Mix Bus",      { 1, 3, 44, 45, 46, 47, 48 } },
        { "Master Bus",   { 12, 13, 49, 50, 51, 52, 53 } },
        { "Sound Design", { 7, 8, 9, 11, 54, 55, 56, 57, 58 } },
    };

    void expectBand (const PresetBand& actual, const PresetBand& expected, int band)
    {
        SCOPED_TRACE ("band " + std::to_string (band));
        EXPECT_FLOAT_EQ (actual.drive, expected.drive);
        EXPECT_EQ (actual.type, expected.type);
        EXPECT_FLOAT_EQ (actual.output, expected.output);
        EXPECT_FLOAT_EQ (actual.feedback, expected.feedback);
    }

    void expectRecord (const FactoryPreset& actual, const FactoryPreset& expected)
    {
        SCOPED_TRACE (expected.name.toStdString());
        EXPECT_EQ (actual.name, expected.name);
        EXPECT_EQ (actual.category, expected.category);
        EXPECT_FLOAT_EQ (actual.inputGain, expected.inputGain);
        EXPECT_FLOAT_EQ (actual.outputGain, expected.outputGain);
        EXPECT_FLOAT_EQ (actual.mix, expected.mix);
        EXPECT_FLOAT_EQ (actual.crossover1, expected.crossover1);
        EXPECT_FLOAT_EQ (actual.crossover2, expected.crossover2);
        EXPECT_FLOAT_EQ (actual.crossover3, expected.crossover3);

        // Every record has exactly four bands.
        for (int band = 0; band < 4; ++band)
            expectBand (actual.bands[(size_t) band], expected.bands[(size_t) band], band);

        EXPECT_FLOAT_EQ (actual.tilt, expected.tilt);
        EXPECT_FLOAT_EQ (actual.body, expected.body);
        EXPECT_FLOAT_EQ (actual.air, expected.air);
        EXPECT_EQ (actual.description, expected.description);
    }
}

TEST (PresetFactoryTable, HasFiftyEightUniqueRecordsEndingWithParallelFeedback)
{
    const auto& presets = getFactoryPresets();
    ASSERT_EQ (presets.size(), 58u);
    EXPECT_EQ (presets.front().name, "Warm Tape");
    EXPECT_EQ (presets.back().name, "Parallel Feedback");

    // A set keeps one entry per distinct name, so equal sizes mean no name repeats.
    std::set<juce::String> names;

    for (const auto& preset : presets)
        names.insert (preset.name);

    EXPECT_EQ (names.size(), presets.size());
}

TEST (PresetFactoryTable, EveryCategoryHoldsExactlyItsPresetsInTableOrder)
{
    ASSERT_EQ (getPresetCategories().size(), (int) categoryCases.size());
    size_t total = 0;

    for (size_t i = 0; i < categoryCases.size(); ++i)
    {
        const auto& expected = categoryCases[i];
        SCOPED_TRACE (expected.category);
        EXPECT_EQ (getPresetCategories()[(int) i], expected.category);

        // The IDs are copied into a std::vector so the whole list, order included, is compared at
        // once.
        const auto ids = PresetNavigator::getFactoryPresetIds (expected.category);
        EXPECT_EQ (std::vector<int> (ids.begin(), ids.end()), expected.ids);
        total += expected.ids.size();
    }

    // The per-category counts must add up to the table size.
    EXPECT_EQ (total, getFactoryPresets().size());
}

TEST (PresetFactoryTable, RecordsHoldTheirExactValues)
{
    // Band type numbers as stored in records, named so the expected bands below read clearly.
    constexpr int tape = 0, tube = 1, overdrive = 2, fuzz = 3, digital = 4, wavefolder = 5;

    // Pairs of 1-based ID and full expected record in field order: name, category, input gain,
    // output gain, mix, three crossovers, four bands of drive, type, output and feedback, then
    // tilt, body, air and description.
    const std::vector<std::pair<int, FactoryPreset>> cases {
        { 1, { "Warm Tape", "Mix Bus", 0.0f, 0.0f, 1.0f, 200.0f, 1000.0f, 5000.0f,
               {{ { 0.15f, tape, 0.0f, 0.0f }, { 0.12f, tape, 0.0f, 0.0f },
                  { 0.1f, tape, 0.0f, 0.0f }, { 0.08f, tape, 0.0f, 0.0f } }},
               0.0f, 0.55f, 0.52f,
               "Broad tape warmth across a mix; use Output to compare this stronger colour." } },
        { 10, { "Fold & Shape", "Synths", 1.0f, -3.0f, 0.85f, 180.0f, 1000.0f, 5500.0f,
                {{ { 0.3f, wavefolder, 0.0f, 0.05f }, { 0.5f, wavefolder, 0.0f, 0.1f },
                   { 0.55f, wavefolder, 0.0f, 0.08f }, { 0.35f, wavefolder, -1.0f, 0.0f } }},
                0.0f, 0.5f, 0.55f,
                "Wavefolding across the spectrum for synth harmonic reshaping." } },
        { 17, { "Drum Room Crush", "Drums", 0.0f, -0.2f, 0.45f, 150.0f, 700.0f, 4200.0f,
                {{ { 0.16f, tape, -5.6f, 0.0f }, { 0.38f, fuzz, -18.6f, 0.04f },
                   { 0.45f, overdrive, -12.8f, 0.03f }, { 0.14f, tape, -6.7f, 0.0f } }},
                0.0f, 0.58f, 0.42f,
                "Dense room-mic grit blended with the original attack." } },
        { 42, { "Arp Sparkle", "Synths", 0.0f, 0.0f, 1.0f, 180.0f, 1800.0f, 7000.0f,
                {{ { 0.03f, tape, -3.6f, 0.0f }, { 0.09f, tape, -4.2f, 0.0f },
                   { 0.12f, tube, -1.7f, 0.0f }, { 0.48f, digital, 0.6f, 0.0f } }},
                0.0f, 0.47f, 0.55f,
                "Fine digital texture on high arpeggio notes with a gently coloured midrange." } },
        { 54, { "Broken Speaker", "Sound Design", 2.0f, 4.0f, 1.0f, 300.0f, 1600.0f, 3800.0f,
                {{ { 0.1f, tape, -16.4f, 0.0f }, { 0.52f, fuzz, -20.9f, 0.0f },
                   { 0.48f, overdrive, -12.7f, 0.0f }, { 0.12f, tape, -16.8f, 0.0f } }},
                0.0f, 0.42f, 0.28f,
                "Fuzzy midrange with deeply reduced lows and highs for a small-speaker effect." } },
        { 58, { "Parallel Feedback", "Sound Design", 0.0f, -0.3f, 0.35f, 180.0f, 950.0f, 4800.0f,
                {{ { 0.06f, tape, -4.6f, 0.0f }, { 0.3f, tube, -6.4f, 0.22f },
                   { 0.28f, tape, -8.7f, 0.18f }, { 0.06f, tape, -5.6f, 0.0f } }},
                0.0f, 0.52f, 0.45f,
                "Blend a resonant, feedback-rich middle band underneath the original signal." } },
    };

    for (const auto& [id, expected] : cases)
        expectRecord (getFactoryPresets()[(size_t) id - 1], expected);
}

TEST (PresetFactoryTable, InitRecordIsTheNeutralSetting)
{
    const auto init = createInitPreset();
    // Neutral means zero gains, full mix, crossovers at 200, 1000 and 5000, every band at zero
    // drive with type 0, tilt 0, body and air at 0.5, and no description.
    expectRecord (init, { "Init", "Init", 0.0f, 0.0f, 1.0f, 200.0f, 1000.0f, 5000.0f,
                          {{ { 0.0f, 0, 0.0f, 0.0f }, { 0.0f, 0, 0.0f, 0.0f },
                             { 0.0f, 0, 0.0f, 0.0f }, { 0.0f, 0, 0.0f, 0.0f } }},
                          0.0f, 0.5f, 0.5f, "" });
}

// Runs in a fresh process, so the two threads really are the first to ask for the table.
TEST (PresetFactoryTableDeathTest, ConcurrentFirstUseBuildsOneTable)
{
    // In the threadsafe style the death-test child re-runs the test binary from the start, so the
    // static table has not been built there yet.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The child exits 0 only if both threads got the same table, it holds 58 records, and a later
    // call returns it again; the empty pattern accepts any stderr output.
    EXPECT_EXIT ({
        const std::vector<FactoryPreset>* seen[2] {};
        std::thread first ([&] { seen[0] = &getFactoryPresets(); });
        std::thread second ([&] { seen[1] = &getFactoryPresets(); });
        first.join();
        second.join();
        const auto sameTable = seen[0] == seen[1] && seen[0]->size() == 58 && seen[0] == &getFactoryPresets();
        std::exit (sameTable ? 0 : 1);
    }, testing::ExitedWithCode (0), "");
}
}
