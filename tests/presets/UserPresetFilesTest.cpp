/*
 * Tests the user preset file helpers against a temporary root. It checks where the presets folder
 * is created, how typed names get the preset extension and how display names drop it. It also
 * checks which files the listing returns and in what order.
 */
#include "presets/UserPresetFiles.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    // File names only, so a listing can be compared in order with an expected StringArray.
    juce::StringArray fileNames (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& file : files)
            names.add (file.getFileName());

        return names;
    }
}

TEST (PresetFolder, IsCreatedUnderTheDocumentsRootOnRequest)
{
    Testing::TemporaryPresetsRoot presetsRoot;
    const auto expected = presetsRoot.getRoot().getChildFile ("Tarnwhelm").getChildFile ("Presets");
    // The folder must not exist yet, so the checks below show that getPresetsFolder creates it.
    ASSERT_FALSE (expected.exists());

    EXPECT_EQ (getPresetsFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());
}

TEST (PresetFolder, ThatCannotBeCreatedGivesAnEmptyList)
{
    Testing::TemporaryPresetsRoot presetsRoot;
    // A regular file where the Tarnwhelm folder belongs, so the presets folder cannot be created.
    presetsRoot.getRoot().getChildFile ("Tarnwhelm").replaceWithText ("a file where the folder belongs");

    EXPECT_TRUE (findUserPresetFiles (getPresetsFolder()).isEmpty());
}

TEST (PresetFolder, FileNamesTakeThePresetExtension)
{
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // Any existing extension is replaced, so My.Preset loses .Preset, while one already ending in
    // .tarnwhelm keeps a single extension.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "My Preset", "My Preset.tarnwhelm" },
        { "My.Preset", "My.tarnwhelm" },
        { "Bass.tarnwhelm", "Bass.tarnwhelm" },
    };

    for (const auto& [typed, expected] : cases)
        EXPECT_EQ (withPresetFileExtension (folder.getChildFile (typed)).getFileName(), expected) << typed;
}

TEST (PresetFolder, DisplayNameIsTheFileNameWithoutExtension)
{
    // The folder's name holds a dot so that only the file's own last extension may be removed:
    // v1.2.tarnwhelm keeps v1.2, and .tarnwhelm leaves an empty name.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("a.b");

    EXPECT_EQ (getPresetDisplayName (folder.getChildFile ("My Preset.tarnwhelm")), "My Preset");
    EXPECT_EQ (getPresetDisplayName (folder.getChildFile ("v1.2.tarnwhelm")), "v1.2");
    EXPECT_EQ (getPresetDisplayName (folder.getChildFile (".tarnwhelm")), "");
}

TEST (PresetFolder, ListIsSortedIgnoringCase)
{
    // By byte order capitals come first, so the second case would give B before a; ignoring case
    // puts a first.
    const std::vector<std::pair<juce::StringArray, juce::StringArray>> cases {
        { { "b.tarnwhelm", "A.tarnwhelm" }, { "A.tarnwhelm", "b.tarnwhelm" } },
        { { "B.tarnwhelm", "a.tarnwhelm" }, { "a.tarnwhelm", "B.tarnwhelm" } },
    };

    for (const auto& [created, expected] : cases)
    {
        // A fresh root per case, so files from the first case are gone.
        Testing::TemporaryPresetsRoot presetsRoot;

        for (const auto& name : created)
            presetsRoot.writePresetsFile (name);

        EXPECT_EQ (fileNames (findUserPresetFiles (getPresetsFolder())), expected);
    }
}

TEST (PresetFolder, ListHoldsOnlyPresetFilesDirectlyInTheFolder)
{
    Testing::TemporaryPresetsRoot presetsRoot;
    const auto folder = presetsRoot.getPresetsFolder();
    // Hidden names and an extension-only name count; a folder named like a preset, a preset inside
    // a subfolder and other extensions do not.
    presetsRoot.writePresetsFile ("Kept.tarnwhelm");
    presetsRoot.writePresetsFile (".hidden.tarnwhelm");
    presetsRoot.writePresetsFile (".tarnwhelm");
    presetsRoot.writePresetsFile ("notes.txt");
    folder.getChildFile ("Folder.tarnwhelm").createDirectory();
    folder.getChildFile ("Sub").getChildFile ("Nested.tarnwhelm").create();

    EXPECT_EQ (fileNames (findUserPresetFiles (folder)),
               juce::StringArray ({ ".hidden.tarnwhelm", ".tarnwhelm", "Kept.tarnwhelm" }));
}
}
