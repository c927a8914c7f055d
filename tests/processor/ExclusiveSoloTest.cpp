#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace Tarnwhelm
{
namespace
{
using Testing::getParameter;
using Testing::runMessageLoop;
using Testing::setParameter;

class ExclusiveSolo : public testing::Test
{
protected:
    std::array<bool, 4> soloedBands() const
    {
        std::array<bool, 4> soloed {};

        for (int band = 0; band < 4; ++band)
            soloed[(size_t) band] = getParameter (processor, ParameterIDs::bandSolo (band)) > 0.5f;

        return soloed;
    }

    void setSolo (int band, bool on)  { setParameter (processor, ParameterIDs::bandSolo (band), on ? 1.0f : 0.0f); }

    // Lets the solo update run and the parameter tree record what changed.
    void settle()  { runMessageLoop (250); }

    TarnwhelmProcessor processor;
};

TEST_F (ExclusiveSolo, SwitchingASecondSoloOnLeavesOnlyThatBandAsOneUndoStep)
{
    setSolo (0, true);
    settle();
    processor.undoManager.beginNewTransaction();

    // The rule runs on the message thread's next poll; applying it here keeps the parameter
    // tree's own timer from recording the new solo first, however slowly the test runs.
    setSolo (2, true);
    processor.applyPendingSolo();
    settle();
    EXPECT_EQ (soloedBands(), (std::array<bool, 4> { false, false, true, false }));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Solo band");

    processor.undoManager.undo();
    EXPECT_EQ (soloedBands(), (std::array<bool, 4> { true, false, false, false }));
}

TEST_F (ExclusiveSolo, SwitchingASoloOffLeavesTheOthers)
{
    setSolo (0, true);
    settle();

    setSolo (2, false);
    settle();
    EXPECT_EQ (soloedBands(), (std::array<bool, 4> { true, false, false, false }));

    setSolo (0, false);
    settle();
    EXPECT_EQ (soloedBands(), (std::array<bool, 4> { false, false, false, false }));
}

TEST_F (ExclusiveSolo, OnAndOffBeforeTheMessageThreadTurnsChangesNothingElse)
{
    setSolo (0, true);
    settle();

    setSolo (2, true);
    setSolo (2, false);
    settle();
    EXPECT_EQ (soloedBands(), (std::array<bool, 4> { true, false, false, false }));
}

// A host's automation may switch a solo on at any moment, also while the message thread is
// applying the rule for an earlier one: the latest switched on is the one that stays.
TEST_F (ExclusiveSolo, ASoloSwitchedOnWhileTheRuleRunsIsTheOneThatStays)
{
    struct SwitchOnWhenCleared : juce::AudioProcessorParameter::Listener
    {
        std::function<void()> onCleared;

        void parameterValueChanged (int, float newValue) override
        {
            if (newValue < 0.5f && onCleared != nullptr)
                std::exchange (onCleared, nullptr)();
        }

        void parameterGestureChanged (int, bool) override {}
    } hostAutomation;

    setSolo (2, true);
    settle();
    // The rule has passed band 0 by the time it switches band 2 off.
    hostAutomation.onCleared = [this] { setSolo (0, true); };
    auto* clearedSolo = processor.parameters.getParameter (ParameterIDs::bandSolo (2));
    clearedSolo->addListener (&hostAutomation);

    setSolo (3, true);
    processor.applyPendingSolo();
    processor.applyPendingSolo();

    clearedSolo->removeListener (&hostAutomation);
    EXPECT_EQ (soloedBands(), (std::array<bool, 4> { true, false, false, false }));
}

TEST_F (ExclusiveSolo, WithoutAPreferenceTheLowestSoloedBandStays)
{
    setSolo (1, true);
    setSolo (3, true);
    processor.enforceExclusiveSolo (7, false);
    EXPECT_EQ (soloedBands(), (std::array<bool, 4> { false, true, false, false }));
}
}
// A Linux VST3 applies the solo rule on the plug-in's own message thread until the host lends
// its run loop, while the host saves and restores state on its thread: both reach the
// parameter tree and the undo history.
TEST_F (ExclusiveSolo, RuleOnAnotherThreadWhileTheHostSavesAndRestoresState)
{
    std::atomic<bool> hostDone { false };
    std::thread pluginMessageThread ([&]
    {
        for (int band = 0; ! hostDone; band = (band + 1) % 4)
        {
            setSolo (band, true);
            processor.applyPendingSolo();
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    hostDone = true;
    pluginMessageThread.join();
    settle();

    // Whatever the race left, the rule still holds for the next solo.
    setSolo (1, true);
    settle();
    EXPECT_EQ (soloedBands(), (std::array<bool, 4> { false, true, false, false }));
}
// Hosts create and destroy the effect on their own thread, where the plug-in's message thread
// may be applying the solo rule at that very moment; a VST3 client destroys it while holding
// the message manager's lock. The sanitizer builds fail these tests on any use of a destroyed
// effect or unsynchronised access.
namespace
{
void createAndDestroyEffectsOnAHostThread (bool underMessageManagerLock)
{
    std::atomic<bool> hostDone { false };
    std::thread hostThread ([&]
    {
        for (int i = 0; i < 40; ++i)
        {
            auto effect = std::make_unique<TarnwhelmProcessor>();
            setParameter (*effect, ParameterIDs::bandSolo (0), 1.0f);
            setParameter (*effect, ParameterIDs::bandSolo (2), 1.0f);
            // Lifetimes spread over one solo poll, so that destruction meets the rule in flight.
            std::this_thread::sleep_for (std::chrono::milliseconds (3 * (i % 8)));

            if (underMessageManagerLock)
            {
                const juce::MessageManagerLock lock;
                effect.reset();
            }
        }

        hostDone = true;
    });

    while (! hostDone)
        runMessageLoop (1);

    hostThread.join();
    runMessageLoop (250);
}
}

TEST_F (ExclusiveSolo, EffectDestroyedOnAHostThreadWhileTheMessageThreadAppliesTheRule)
{
    createAndDestroyEffectsOnAHostThread (false);
}

TEST_F (ExclusiveSolo, EffectDestroyedUnderTheMessageManagerLockWhileTheMessageThreadAppliesTheRule)
{
    createAndDestroyEffectsOnAHostThread (true);
}
}
