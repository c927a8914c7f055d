/*
 * Tests reading and writing preset files through PresetManager. The fixture makes a temporary
 * presets root and a processor loaded with a factory preset and renamed Before. It binds a manager
 * to that processor and snapshots the parameters, so each test can prove a refused or empty load
 * changed nothing. Files are built by wrapping parameter XML in the preset root, covering round
 * trips, the saved format, malformed and oversized input, and partly usable values. On Linux and
 * macOS a save that fails part way is also tested.
 */
#include "presets/ApplyPreset.h"
#include "presets/CurrentPreset.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "processor/ParameterIDs.h"
#include "support/ParameterAccess.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#if JUCE_LINUX || JUCE_MAC
 #include <csignal>
 #include <sys/resource.h>
#endif

namespace Tarnwhelm
{
namespace
{
    using Testing::getParameter;
    using Testing::setParameter;

    juce::String presetFileWith (const juce::String& parametersXml)
    {
        // Wraps the XML in a header and the TarnwhelmPreset root carrying version 1.0, the same
        // root that saved files have.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwhelmPreset version=\"1.0\">"
               + parametersXml + "</TarnwhelmPreset>";
    }

    class PresetFiles : public testing::Test
    {
    protected:
        PresetFiles()
        {
            // Applying a preset leaves an undo step, so canUndo is true from the start; the rename
            // then happens outside undo so the recorded name is Before.
            applyPreset (processor.parameters, getFactoryPresets()[6]);
            setCurrentPresetName (processor.parameters, "Before", nullptr);
            before = Testing::snapshotParameters (processor);
        }

        juce::File fileWith (const juce::String& content) const
        {
            return presetsRoot.writePresetsFile ("Test.tarnwhelm", content);
        }

        void expectNothingChanged()
        {
            EXPECT_EQ (Testing::snapshotParameters (processor), before);
            EXPECT_EQ (getCurrentPresetName (processor.parameters), "Before");
            EXPECT_TRUE (processor.undoManager.canUndo());
        }

        // Member order matters: the temporary root is set up before the processor, and the manager
        // is built from the processor declared just above it.
        Testing::TemporaryPresetsRoot presetsRoot;
        TarnwhelmProcessor processor;
        PresetManager manager { processor };
        Testing::ParameterSnapshot before;
    };
}

TEST_F (PresetFiles, SavedFileReadsBackEveryParameterAndItsStoredName)
{
    // Switches that applyPreset would clear are set here to show that a saved file keeps them.
    setParameter (processor, ParameterIDs::bypass, 1.0f);
    setParameter (processor, ParameterIDs::bandSolo (1), 1.0f);
    setParameter (processor, ParameterIDs::bandMute (3), 1.0f);
    setCurrentPresetName (processor.parameters, "Warm Tape", nullptr);
    const auto saved = Testing::snapshotParameters (processor);
    const auto file = presetsRoot.getPresetsFolder().getChildFile ("Mine.tarnwhelm");

    ASSERT_TRUE (manager.savePresetFile (file));
    applyPreset (processor.parameters, createInitPreset());
    ASSERT_NE (Testing::snapshotParameters (processor), saved);

    ASSERT_TRUE (manager.loadPresetFile (file));
    EXPECT_EQ (Testing::snapshotParameters (processor), saved);
    EXPECT_EQ (getCurrentPresetName (processor.parameters), "Warm Tape");
    // Loading a file clears the undo history instead of adding a step.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (PresetFiles, FileIsVersionedXmlWithCrlfLineEnds)
{
    const auto file = presetsRoot.getPresetsFolder().getChildFile ("Mine.tarnwhelm");
    ASSERT_TRUE (manager.savePresetFile (file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TarnwhelmPreset version=\"1.0\">\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 1);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Parameters");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("currentPreset"), "Before");
    // One entry per plug-in parameter; the host bypass added by the VST3 wrapper is not stored.
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 34);
}

TEST_F (PresetFiles, RejectedFilesChangeNothing)
{
    // The Parameters element of a valid preset without the XML header, used as a body to build
    // broken files from.
    const auto validParameters = manager.createPresetXml()->getChildElement (0)
                                     ->toString (juce::XmlElement::TextFormat().withoutHeader());
    const auto validFile = presetFileWith (validParameters);

    const std::vector<std::pair<juce::String, juce::String>> contents {
        { "empty", {} },
        { "not xml", "Warm Tape, but not XML" },
        { "cut off inside the values", validFile.substring (0, validFile.length() / 2) },
        { "root in other case", validFile.replace ("TarnwhelmPreset", "tarnwhelmpreset") },
        { "host state root", validParameters },
        // Found by fuzzing: the framework's XML reader loops forever on this.
        { "processing instruction in an element", "<TarnwhelmPreset version=\"1.0\"><Parameters><?a?>1</Parameters></TarnwhelmPreset>" },
    };

    // A path that does not exist and the presets folder itself must be refused like the malformed
    // files.
    juce::Array<juce::File> files { presetsRoot.getPresetsFolder().getChildFile ("Missing.tarnwhelm"),
                                    presetsRoot.getPresetsFolder() };

    for (const auto& [label, content] : contents)
        files.add (presetsRoot.writePresetsFile (label + ".tarnwhelm", content));

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_FALSE (manager.loadPresetFile (file));
        expectNothingChanged();
    }
}

TEST_F (PresetFiles, OversizedFileIsRefusedUnread)
{
    // Valid start, then 50 MB of padding; sparse, so the test stays cheap.
    const auto file = fileWith (presetFileWith ("<Parameters/>"));
    // Extends the file to 50 × 1024 × 1024 = 52,428,800 bytes, zero-filled after the valid start.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), 50 * 1024 * 1024);

    EXPECT_FALSE (manager.loadPresetFile (file));
    expectNothingChanged();
}

TEST_F (PresetFiles, FileWithoutParametersIsAcceptedAndChangesNothing)
{
    // A well-formed file with no Parameters element is accepted but applies nothing; name, values
    // and undo history stay as they were.
    EXPECT_TRUE (manager.loadPresetFile (fileWith (presetFileWith ("<Other/>"))));
    expectNothingChanged();
}

TEST_F (PresetFiles, UsableValuesAreTakenAndUnusableOnesKeepTheCurrentValue)
{
    using namespace ParameterIDs;
    // The Parameters tag in lower case is still read, unlike the root element, whose case must
    // match.
    const auto file = fileWith (presetFileWith (
        "<parameters currentPreset=\"Stored\">"
        "<PARAM id=\"inputGain\" value=\"100\"/>"
        "<PARAM id=\"mix\" value=\"-5\"/>"
        "<PARAM id=\"outputGain\" value=\"abc\"/>"
        "<PARAM id=\"tilt\" value=\"nan\"/>"
        "<PARAM id=\"body\" value=\"1e999\"/>"
        "<PARAM id=\"air\"/>"
        "<PARAM id=\"crossover1\" value=\"300\"/>"
        "<PARAM id=\"crossover1\" value=\"nan\"/>"
        "<PARAM id=\"band2_type\" value=\"4\"/>"
        "<PARAM id=\"bogus\" value=\"7\"/>"
        "</parameters>"));

    ASSERT_TRUE (manager.loadPresetFile (file));

    const std::vector<std::pair<juce::String, float>> expected {
        { inputGain, 24.0f },                      // clamped into range
        { mix, 0.0f },
        { outputGain, before[outputGain] },        // not a number
        { tilt, before[tilt] },
        { body, before[body] },
        { air, 0.5f },                             // no value: the default
        { crossover1, 300.0f },                    // the first of duplicated IDs
        { bandType (2), 4.0f },
        { bandDrive (1), before[bandDrive (1)] },  // not in the file
    };

    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (getParameter (processor, id), value) << id;

    EXPECT_EQ (getCurrentPresetName (processor.parameters), "Stored");
}

#if JUCE_LINUX || JUCE_MAC
// A full disk, simulated with a file-size limit: the write fails and the old file survives.
TEST_F (PresetFiles, FailedSaveKeepsThePreviousFileWhole)
{
    const auto file = presetsRoot.getPresetsFolder().getChildFile ("Keep.tarnwhelm");
    ASSERT_TRUE (manager.savePresetFile (file));
    const auto previous = file.loadFileAsString();
    setParameter (processor, ParameterIDs::inputGain, 7.0f);

    // Caps the size of files this process may write at 200 bytes, less than a full preset with 34
    // entries.
    rlimit original {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &original), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    auto limited = original;
    limited.rlim_cur = 200;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    const auto saved = manager.savePresetFile (file);

    // Limit and handler are restored before any check, so later output and the remaining tests can
    // write freely.
    setrlimit (RLIMIT_FSIZE, &original);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (file.loadFileAsString(), previous);
    // A single file in the folder means the failed save left nothing partial beside the original.
    EXPECT_EQ (presetsRoot.getPresetsFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
}
#endif
}
