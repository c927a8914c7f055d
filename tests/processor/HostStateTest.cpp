/*
 * Tests how the processor saves and restores its host state. It covers the block's layout, round
 * trips, tolerance of partial, out-of-range and corrupt input, the effect on undo history, the
 * solo rule on restore, and the single program shown to hosts. The HostState fixture wraps
 * getStateInformation and setStateInformation and can wrap hand-written XML in the framework's
 * binary form. It also snapshots every parameter's normalised value for before-and-after
 * comparison. setEveryParameter gives each parameter a distinct value and sets a preset name, so
 * any field lost or reset by a restore becomes visible.
 */
#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
using Testing::getParameter;
using Testing::setParameter;

// A property on the root of the state tree holding the preset name. An accepted restore replaces
// or drops it, as the tests below check.
const juce::Identifier currentPreset { "currentPreset" };

class HostState : public testing::Test
{
protected:
    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)  { processor.setStateInformation (block.getData(), (int) block.getSize()); }

    // The parse result is dereferenced directly, so the text passed in must be well-formed XML.
    void restoreXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        restore (block);
    }

    // Normalised values in the processor's parameter order. Comparing two of these vectors is an
    // exact comparison.
    std::vector<float> allValues() const
    {
        std::vector<float> values;

        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    // A recognisable, non-default setting of every parameter.
    void setEveryParameter()
    {
        int index = 0;

        for (auto* parameter : processor.getParameters())
        {
            // A parameter with two steps counts as a switch. Only the one at index 17 is set on,
            // and all other switches are off.
            const auto isSwitch = parameter->getNumSteps() == 2;
            // Other parameters get 0.05 + 0.027 × index; for example, index 10 gets 0.32. This
            // stays below 1 up to index 35, which gets 0.995.
            const auto value = isSwitch ? (index == 17 ? 1.0f : 0.0f) : 0.05f + 0.027f * (float) index;
            parameter->setValueNotifyingHost (value);
            ++index;
        }

        // Passing no undo manager keeps the name change out of the undo history.
        processor.parameters.state.setProperty (currentPreset, "Warm Tape", nullptr);
    }

    TarnwhelmProcessor processor;
};

TEST_F (HostState, SavingAndRestoringGivesBackEverythingUnchanged)
{
    setEveryParameter();
    const auto expected = allValues();
    const auto block = save();

    TarnwhelmProcessor fresh;
    fresh.setStateInformation (block.getData(), (int) block.getSize());

    // A small tolerance allows for parameters that store their values quantised.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (fresh.getParameters()[(int) i]->getValue(), expected[i], 1.0e-6f) << "parameter " << i;

    EXPECT_EQ (fresh.parameters.state[currentPreset].toString(), "Warm Tape");

    juce::MemoryBlock again;
    fresh.getStateInformation (again);
    // A second save must match the first byte for byte, so saving is deterministic.
    EXPECT_EQ (again, block);
}

TEST_F (HostState, BlockIsTheFrameworksBinaryXmlWrapper)
{
    const auto block = save();
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    // The layout checked here is a 4-byte header value, a 4-byte little-endian text length, the
    // XML text, and one trailing zero byte, giving a size of 8 + length + 1.
    ASSERT_GT (block.getSize(), 8u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (block.getSize(), 8u + length + 1u);
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) bytes + 8, (int) length).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters"));
}

TEST_F (HostState, RootTagIsMatchedWithoutRegardToCase)
{
    // A lower-case root tag is accepted, and the restored tree's type comes back as "Parameters".
    restoreXml (R"(<parameters currentPreset="Kick Weight"><PARAM id="mix" value="0.25"/></parameters>)");
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::mix), 0.25f);
    EXPECT_EQ (processor.parameters.state[currentPreset].toString(), "Kick Weight");
    EXPECT_EQ (processor.parameters.state.getType().toString(), "Parameters");
}

TEST_F (HostState, MissingParametersKeepTheirValuesAndAMissingValueMeansDefault)
{
    setParameter (processor, ParameterIDs::inputGain, 6.0f);
    setParameter (processor, ParameterIDs::outputGain, -6.0f);
    // inputGain is absent, so it keeps 6 dB. outputGain has no value attribute, so it returns to 0
    // dB. The preset name is dropped because the new root does not carry it.
    restoreXml (R"(<Parameters><PARAM id="outputGain"/><PARAM id="mix" value="0.5"/></Parameters>)");

    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::inputGain), 6.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::outputGain), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::mix), 0.5f);
    EXPECT_FALSE (processor.parameters.state.hasProperty (currentPreset));
}

TEST_F (HostState, AcceptedValuesAreClampedAndUnreadableOnesKeepTheCurrentValue)
{
    setParameter (processor, ParameterIDs::tilt, 0.4f);
    setParameter (processor, ParameterIDs::body, 0.7f);
    setParameter (processor, ParameterIDs::air, 0.2f);
    // crossover1 is clamped to 2000 and inputGain to -24. The three unreadable values leave tilt,
    // body and air as they were. The unknown id is still kept as a child in the tree.
    restoreXml (R"(<Parameters>
                     <PARAM id="crossover1" value="99999"/>
                     <PARAM id="inputGain" value="-80"/>
                     <PARAM id="tilt" value="loud"/>
                     <PARAM id="body" value="nan"/>
                     <PARAM id="air" value="."/>
                     <PARAM id="noSuchParameter" value="3"/>
                   </Parameters>)");

    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::crossover1), 2000.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::inputGain), -24.0f);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::tilt), 0.4f);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::body), 0.7f);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::air), 0.2f);
    EXPECT_TRUE (processor.parameters.state.getChildWithProperty ("id", "noSuchParameter").isValid());
}

TEST_F (HostState, AcceptedRestoreClearsTheUndoHistory)
{
    setParameter (processor, ParameterIDs::mix, 0.3f);
    // Running the message loop lets the parameter tree record the change as an undo step.
    Testing::runMessageLoop (250);
    ASSERT_TRUE (processor.undoManager.canUndo());

    restore (save());
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_FALSE (processor.undoManager.canRedo());
}

// Builds a block in the same layout but with a declared length chosen by the caller, so the
// declared length and the real text length can disagree. MemoryOutputStream writes its integers
// little-endian, matching the layout.
juce::MemoryBlock binaryWithDeclaredLength (const std::string& textBytes, uint32_t declaredLength)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0x21324356);
    out.writeInt ((int) declaredLength);
    out.write (textBytes.data(), textBytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

TEST_F (HostState, BadBlocksAreIgnoredAndChangeNothing)
{
    setEveryParameter();
    setParameter (processor, ParameterIDs::mix, 0.3f);
    Testing::runMessageLoop (250);
    const auto before = allValues();
    const auto good = save();
    juce::Random random (42);

    juce::MemoryBlock randomBytes (4096);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    const juce::String presetFile = R"(<TarnwhelmPreset version="1.0"><Parameters><PARAM id="mix" value="0.9"/></Parameters></TarnwhelmPreset>)";
    const juce::String paramsText = R"(<Parameters><PARAM id="mix" value="0.9"/></Parameters>)";

    // Each of these blocks must be rejected as a whole. Zero declared length hides otherwise valid
    // text, and the preset file is rejected because its root is not Parameters.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> badBlocks {
        { "random bytes", randomBytes },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "zero declared length", binaryWithDeclaredLength (paramsText.toStdString(), 0) },
        { "huge declared length", binaryWithDeclaredLength ("not xml at all", 0x7fffffffu) },
        { "non-XML text", binaryWithDeclaredLength ("hello, host", 11) },
        { "preset file root", binaryWithDeclaredLength (presetFile.toStdString(), (uint32_t) presetFile.getNumBytesAsUTF8()) },
        // Found by fuzzing: the framework's XML reader loops forever on the first and runs past
        // the end of the second.
        { "processing instruction in an element", binaryWithDeclaredLength ("<Parameters><?a?>1</Parameters>", 31) },
        { "malformed UTF-8", binaryWithDeclaredLength ("<?xml version=\"1.0\" encoding=\"UTF-8\"" + std::string (110, '\xe5')
                                                           + "?> <Parameters><PARAM id=\"mix\" value=\"0.9\"/></Parameters>", 177) },
    };

    for (const auto& [name, block] : badBlocks)
    {
        // After each rejected block, the values, the preset name and the undo history all remain.
        // The history check contrasts with an accepted restore, which clears it.
        restore (block);
        EXPECT_EQ (allValues(), before) << name;
        EXPECT_EQ (processor.parameters.state[currentPreset].toString(), "Warm Tape") << name;
        EXPECT_TRUE (processor.undoManager.canUndo()) << name;
    }

    // A null pointer with zero size is ignored in the same way.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (allValues(), before);
}

TEST_F (HostState, RestoreWithTwoSolosKeepsOnlyTheLowerOneWithoutAnUndoStep)
{
    // Bands 1 and 3 both arrive soloed. The rule keeps only band 1, and the change is not recorded
    // as a "Solo band" undo step.
    restoreXml (R"(<Parameters><PARAM id="band1_solo" value="1"/><PARAM id="band3_solo" value="1"/></Parameters>)");
    Testing::runMessageLoop (250);

    EXPECT_EQ (getParameter (processor, ParameterIDs::bandSolo (1)), 1.0f);
    EXPECT_EQ (getParameter (processor, ParameterIDs::bandSolo (3)), 0.0f);
    EXPECT_NE (processor.undoManager.getUndoDescription(), "Solo band");
}

TEST_F (HostState, TheHostSeesOneNamedProgramThatIgnoresChanges)
{
    // The host sees a single program named "Default". Selecting it does not reset the parameters,
    // so mix stays at 0.3.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    setParameter (processor, ParameterIDs::mix, 0.3f);
    processor.setCurrentProgram (0);
    EXPECT_FLOAT_EQ (getParameter (processor, ParameterIDs::mix), 0.3f);
}
}
}
