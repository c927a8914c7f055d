/*
 * Runs the effect. Each block it reads the cached parameter values into the engine, fades in after
 * the transport jumps back, and stores levels, band activity and analyser data in atomics for
 * other threads to read. Saving and restoring go through the parameter tree under treeLock. A
 * restore checks each value, as well as the oversampling and Auto Gain settings on the tree's
 * root, and tree listeners copy those two settings into atomics the audio thread reads. A solo
 * switched on from any thread is recorded in an atomic, and a 20 ms timer on the message thread
 * then switches the other solos off as host gestures.
 */
#include "processor/TarnwhelmProcessor.h"

#include "dsp/LevelMath.h"
#include "gui/TarnwhelmEditor.h"
#include "processor/AutoGainSetting.h"
#include "processor/HostGesture.h"
#include "processor/ParameterIDs.h"
#include "processor/ParameterLayout.h"
#include "processor/OversamplingSetting.h"
#include "shared/NumberText.h"
#include "shared/UntrustedText.h"

namespace Tarnwhelm
{
static_assert (BandLayout::numBands == 4,
               "The parameter set, the factory presets, the state and the editor have four bands: "
               "a different BandLayout::numBands needs all of them changed too");

namespace
{
    // The tree's root type, which a restore also requires as the XML tag, and the framework's
    // layout of one child per parameter that holds its ID and value.
    const juce::Identifier parametersType { "Parameters" };
    const juce::Identifier paramType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    // Short enough that a second solo looks exclusive at once, long enough to cost nothing.
    constexpr int soloPollIntervalMs = 20;

    // getRawParameterValue gives null for an unknown ID, and that case reads as 0 here rather than
    // crashing.
    float readRaw (const std::atomic<float>* value) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
    }

    bool readSwitch (const std::atomic<float>* value) noexcept  { return readRaw (value) > 0.5f; }

    // Numbers are checked directly; any other var, such as the text read from XML, counts only
    // when parseFiniteNumber returns a value.
    bool isFiniteNumber (const juce::var& value)
    {
        if (value.isDouble() || value.isInt() || value.isInt64())
            return std::isfinite ((double) value);

        return parseFiniteNumber (value.toString()).has_value();
    }

    // The framework's binary wrapper: a magic number, the text's length, then the XML text.
    // Read here rather than by the framework so that the text is checked before parsing.
    std::unique_ptr<juce::XmlElement> readWrappedXml (const void* data, int sizeInBytes)
    {
        constexpr int headerSize = 8;
        constexpr juce::uint32 magicNumber = 0x21324356;

        // The block must be longer than the eight-byte header and start with the wrapper's magic
        // number; otherwise nothing is parsed.
        if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magicNumber)
            return nullptr;

        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        // The text is never read past the block: a 100-byte block that declares 500 gives 92
        // bytes. A declared length too large for an int turns negative and is refused below.
        const auto length = juce::jmin (sizeInBytes - headerSize, declaredLength);
        const auto* text = static_cast<const char*> (data) + headerSize;

        if (length <= 0 || ! isWellFormedUtf8 (text, (size_t) length))
            return nullptr;

        return parseExternalXml (juce::String::fromUTF8 (text, length));
    }

    // Levels and peak of the first one or two channels.
    StereoLevels measureLevels (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        // Mono input gets -60 dB as the unused right channel's level, and its peak comes from the
        // one channel.
        if (numChannels >= 2)
            return measureStereo (buffer.getReadPointer (0), buffer.getReadPointer (1), numSamples);

        return { { computeRmsDb (buffer.getReadPointer (0), numSamples), -60.0f },
                 computePeak (buffer.getArrayOfReadPointers(), 1, numSamples) };
    }

    void storeLevels (std::array<std::atomic<float>, 2>& target, const std::array<float, 2>& levels, int numChannels) noexcept
    {
        // Only the channels measured are stored, so with mono the right entry keeps its last
        // value.
        for (int channel = 0; channel < numChannels; ++channel)
            target[(size_t) channel].store (levels[(size_t) channel], std::memory_order_relaxed);
    }

    // An attribute as the tree would hold it: its text, or nothing when the element lacks it.
    juce::var storedAttribute (const juce::XmlElement& xml, const juce::Identifier& name)
    {
        // An attribute present but empty gives empty text, not nothing: oversampling="" keeps the
        // current setting, while a missing attribute means Off.
        return xml.hasAttribute (name.toString()) ? juce::var (xml.getStringAttribute (name.toString())) : juce::var();
    }

    // A root setting is left out while it has its default, so states stay as they were before it.
    void storeRootSetting (juce::ValueTree& tree, const juce::Identifier& property, const juce::var& value)
    {
        if (value.isVoid())
            tree.removeProperty (property, nullptr);
        else
            tree.setProperty (property, value, nullptr);
    }

    // The tree binds a parameter to the last child with its ID, while the checks look at the
    // first: later duplicates are dropped so that no unchecked value reaches a parameter.
    void removeLaterDuplicates (juce::ValueTree& tree, const juce::ValueTree& first)
    {
        // When the ID was absent, first is invalid, indexOf gives -1 and the loop never runs.
        // Walking backwards means that removing a child doesn't move any child still to be
        // checked.
        const auto firstIndex = tree.indexOf (first);

        for (int index = tree.getNumChildren() - 1; index > firstIndex && firstIndex >= 0; --index)
            if (tree.getChild (index).getProperty (idProperty) == first.getProperty (idProperty))
                tree.removeChild (index, nullptr);
    }
}

// Both buses are stereo and on by default; the tree records its changes in undoManager and is
// built from the full layout before the body caches pointers into it.
TarnwhelmProcessor::TarnwhelmProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, parametersType, createParameterLayout())
{
    using namespace ParameterIDs;
    // Pointers to the tree's atomic values, which stay valid as long as the tree does; the audio
    // thread reads them without taking a lock.
    values.inputGain = parameters.getRawParameterValue (inputGain);
    values.outputGain = parameters.getRawParameterValue (outputGain);
    values.mix = parameters.getRawParameterValue (mix);
    values.bypass = parameters.getRawParameterValue (bypass);
    values.tilt = parameters.getRawParameterValue (tilt);
    values.body = parameters.getRawParameterValue (body);
    values.air = parameters.getRawParameterValue (air);

    for (size_t i = 0; i < values.crossovers.size(); ++i)
        values.crossovers[i] = parameters.getRawParameterValue (crossover ((int) i));

    for (int band = 0; band < numBands; ++band)
    {
        auto& b = values.bands[(size_t) band];
        b.drive = parameters.getRawParameterValue (bandDrive (band));
        b.type = parameters.getRawParameterValue (bandType (band));
        b.output = parameters.getRawParameterValue (bandOutput (band));
        b.feedback = parameters.getRawParameterValue (bandFeedback (band));
        b.solo = parameters.getRawParameterValue (bandSolo (band));
        b.mute = parameters.getRawParameterValue (bandMute (band));
        // The solo IDs are kept so that the listeners can be added and removed, and so
        // parameterChanged can match an ID to its band.
        soloParameterIds[(size_t) band] = bandSolo (band);
    }

    for (const auto& id : soloParameterIds)
        parameters.addParameterListener (id, this);

    // The tree listener catches changes to the root settings; the timer starts last, once every
    // listener is in place.
    parameters.state.addListener (this);
    startTimer (soloPollIntervalMs);
}

TarnwhelmProcessor::~TarnwhelmProcessor()
{
    // A host may destroy the effect on its own thread while the plug-in's message thread runs
    // the parameter tree's timer or the solo poll on it.
    messageThreadHold.hold();
    // Stopped only after the hold, so a poll that is already running on the message thread
    // finishes before the tree goes away.
    stopTimer();

    for (const auto& id : soloParameterIds)
        parameters.removeParameterListener (id, this);

    parameters.state.removeListener (this);
}

const juce::String TarnwhelmProcessor::getName() const  { return "Tarnwhelm"; }

void TarnwhelmProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // The factor is set before prepare, so the engine is sized for it and the latency reported
    // next matches it.
    engine.setOversampling (getOversampling());
    engine.prepare (sampleRate, maximumBlockSize);
    setLatencySamples (engine.getLatencyInSamples());
    analyser.prepare (sampleRate, maximumBlockSize);
    currentSampleRate = sampleRate;

    // Clears any fade in progress; a time of -1 means the first block after this can never count
    // as a jump back.
    declickRemaining = 0;
    declickPosition = 0;
    declickStart = {};
    lastInputSample = {};
    lastTimeInSamples = -1;
    // Six milliseconds: 288 samples at 48 kHz. Below about 167 Hz this is 0, and no fade ever
    // starts.
    declickLength = (int) (sampleRate * 0.006);
}

void TarnwhelmProcessor::releaseResources()
{
    engine.reset();
}

void TarnwhelmProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void TarnwhelmProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void TarnwhelmProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassedByHost)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numIn = getTotalNumInputChannels();
    const auto numOut = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    // At most two input channels are used, and never more than the buffer holds.
    const auto numInputChannelsUsed = juce::jmin (numIn, 2, buffer.getNumChannels());

    // The jump is checked first, so a fade it starts already shapes this block.
    detectTransportJump();
    applyDeclick (buffer, numInputChannelsUsed, numSamples);

    // The last sample is taken after the fade, so a second jump starts from what was actually
    // passed on.
    if (numSamples >= 1)
        for (int channel = 0; channel < numInputChannelsUsed; ++channel)
            lastInputSample[(size_t) channel] = buffer.getSample (channel, numSamples - 1);

    // Output channels with no input behind them may hold stale data, so they are cleared before
    // the engine runs.
    for (int channel = numIn; channel < juce::jmin (numOut, buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, numSamples);

    // A block with no samples still updates the transport and fade state, but nothing is measured
    // or processed.
    if (numSamples == 0)
        return;

    StereoLevels inputLevels {};

    if (numInputChannelsUsed >= 1)
    {
        inputLevels = measureLevels (buffer, numInputChannelsUsed, numSamples);
        storeLevels (inputLevelDb, inputLevels.rmsDb, numInputChannelsUsed);
    }

    // Parameters are read only once the block is known to have samples, and before the analyser
    // and the engine see it.
    readParametersIntoEngine (bypassedByHost);

    // A missing input channel reaches the analyser as null.
    analyser.captureInput (numIn >= 1 && buffer.getNumChannels() >= 1 ? buffer.getReadPointer (0) : nullptr,
                           numIn >= 2 && buffer.getNumChannels() >= 2 ? buffer.getReadPointer (1) : nullptr,
                           numSamples);

    engine.process (buffer);

    // The engine's per-band readings are copied into atomics for other threads to read.
    for (size_t band = 0; band < bandActivity.size(); ++band)
    {
        bandActivity[band].store (engine.bandActivity[band], std::memory_order_relaxed);
        bandPeak[band].store (engine.bandPeak[band], std::memory_order_relaxed);
    }

    publishLevels (buffer, numOut, numSamples, inputLevels, numInputChannelsUsed);
}

// Marks a fade when the host's sample position moves back, such as on a loop or a jump to an
// earlier point; moves forward never start one.
void TarnwhelmProcessor::detectTransportJump()
{
    auto* currentPlayHead = getPlayHead();

    if (currentPlayHead == nullptr)
        return;

    const auto position = currentPlayHead->getPosition();

    if (! position.hasValue())
        return;

    const auto timeInSamples = position->getTimeInSamples();

    if (! timeInSamples.hasValue())
        return;

    // For example, last time 96000 and now 0: a fade of declickLength samples starts from the last
    // input samples. A host with no position leaves lastTimeInSamples unchanged.
    if (lastTimeInSamples >= 0 && *timeInSamples < lastTimeInSamples && declickLength >= 1)
    {
        declickRemaining = declickLength;
        declickPosition = 0;
        declickStart = lastInputSample;
    }

    lastTimeInSamples = *timeInSamples;
}

// Blends from the held last sample into the live input with a raised cosine, so the jump in level
// becomes a short smooth ramp.
void TarnwhelmProcessor::applyDeclick (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (declickRemaining < 1 || numSamples < 1)
        return;

    // A fade may span blocks: with 288 samples and blocks of 128 it covers 128, 128, then 32
    // samples, because declickPosition carries over.
    const auto count = juce::jmin (declickRemaining, numSamples);
    constexpr float pi = 3.1415927f;
    // Dividing by length + 1 keeps the weight strictly between 0 and 1: with 288 samples it goes
    // from about 0.00003 to about 0.99997.
    const auto fadeSpan = (float) (declickLength + 1);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto start = declickStart[(size_t) channel];

        for (int k = 0; k < count; ++k)
        {
            const auto elapsed = (float) (declickPosition + 1 + k);
            const auto weight = 0.5f - 0.5f * std::cos (elapsed * pi / fadeSpan);
            samples[k] = start + weight * (samples[k] - start);
        }
    }

    declickPosition += count;
    declickRemaining -= count;
}

void TarnwhelmProcessor::readParametersIntoEngine (bool bypassedByHost)
{
    engine.inputGainDb = readRaw (values.inputGain);
    engine.outputGainDb = readRaw (values.outputGain);
    // Mix is clamped to 0 to 1 before it becomes the smoother's target.
    engine.mix = juce::jlimit (0.0f, 1.0f, readRaw (values.mix));
    engine.mixSmoother.setTargetValue (engine.mix);

    const auto bypassed = bypassedByHost || readSwitch (values.bypass);

    // The engine is reset only when bypass actually changes, so it doesn't carry state from before
    // the switch.
    if (bypassed != engine.bypassed)
    {
        engine.bypassed = bypassed;
        engine.reset();
    }

    bool crossoverChanged = false;
    std::array<float, BandLayout::numCrossovers> crossovers {};

    for (size_t i = 0; i < crossovers.size(); ++i)
    {
        crossovers[i] = readRaw (values.crossovers[i]);
        // Written as a negated ==, so a NaN value counts as a change too.
        crossoverChanged = crossoverChanged || ! (crossovers[i] == engine.crossoverFrequency[i]);
    }

    if (crossoverChanged)
    {
        engine.crossoverFrequency = crossovers;
        // The crossover filters are recomputed only when a frequency has moved.
        engine.updateCrossover();
    }

    for (size_t band = 0; band < values.bands.size(); ++band)
    {
        const auto& source = values.bands[band];
        auto& target = engine.bands[band];
        target.drive = readRaw (source.drive);
        // The choice's raw value is its index as a float, which the cast cuts to a whole number.
        target.type = (int) readRaw (source.type);
        target.outputDb = readRaw (source.output);
        target.feedback = readRaw (source.feedback);
        target.solo = readSwitch (source.solo);
        target.mute = readSwitch (source.mute);
    }

    engine.setToneValues (readRaw (values.tilt), readRaw (values.body), readRaw (values.air));
    // The factor is read from the atomic each block, so a change in the tree reaches the engine at
    // the next block.
    engine.setOversampling (getOversampling());
    engine.autoGain = isAutoGainOn();
    engine.delta = isDeltaOn();
}

void TarnwhelmProcessor::publishLevels (const juce::AudioBuffer<float>& buffer, int numOut, int numSamples,
                                        const StereoLevels& inputLevels, int numInputLevels)
{
    const auto numOutputChannels = juce::jmin (numOut, buffer.getNumChannels());

    const auto numOutputLevels = juce::jmin (numOutputChannels, 2);
    float peak = 0.0f;

    // An engine that leaves the block as it came in leaves the input's levels too.
    if (numOutputLevels >= 1)
    {
        // When the engine passes the block through unchanged and the channel counts match, the
        // input's levels are reused rather than measured again.
        const auto levels = engine.passesInputUnchanged() && numOutputLevels == numInputLevels
                                ? inputLevels
                                : measureLevels (buffer, numOutputLevels, numSamples);
        storeLevels (outputLevelDb, levels.rmsDb, numOutputLevels);
        peak = levels.peak;
    }

    // With more than two outputs, the peak covers every channel and replaces the peak of the first
    // two.
    if (numOutputChannels > numOutputLevels)
        peak = computePeak (buffer.getArrayOfReadPointers(), numOutputChannels, numSamples);

    outputPeak.store (peak, std::memory_order_relaxed);

    const auto* left = numOutputChannels >= 1 ? buffer.getReadPointer (0) : nullptr;
    // Mono output is given to the analyser as both left and right.
    const auto* right = numOutputChannels >= 2 ? buffer.getReadPointer (1) : left;
    analyser.pushOutput (left, right, numSamples);
}

double TarnwhelmProcessor::getTailLengthSeconds() const  { return 0.0; }
bool TarnwhelmProcessor::acceptsMidi() const             { return false; }
bool TarnwhelmProcessor::producesMidi() const            { return false; }
bool TarnwhelmProcessor::isMidiEffect() const            { return false; }

juce::AudioProcessorEditor* TarnwhelmProcessor::createEditor()
{
    // The caller owns the editor it gets.
    return new TarnwhelmEditor (*this);
}

bool TarnwhelmProcessor::hasEditor() const  { return true; }

// Hosts see a single program. It is named because VST3 validators reject unnamed programs.
int TarnwhelmProcessor::getNumPrograms()                               { return 1; }
// Program changes and renames are ignored, since there is only one program.
int TarnwhelmProcessor::getCurrentProgram()                            { return 0; }
void TarnwhelmProcessor::setCurrentProgram (int)                       {}
const juce::String TarnwhelmProcessor::getProgramName (int)            { return "Default"; }
void TarnwhelmProcessor::changeProgramName (int, const juce::String&)  {}

void TarnwhelmProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = [this]
    {
        // The copy is taken under treeLock, so a restore or a settings change running at the same
        // time is never seen half-done.
        const juce::ScopedLock lock (treeLock);
        return parameters.copyState();
    }();

    // Writes the same wrapper that readWrappedXml reads back.
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TarnwhelmProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool TarnwhelmProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Returns false and changes nothing unless the block holds a wrapped XML whose tag is
    // "Parameters", in any case.
    const auto xml = readWrappedXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parametersType.toString()))
        return false;

    // A block without a setting is from before it existed, which always ran without it; an
    // unusable one keeps the current setting, as unusable parameter values do.
    replaceParameterTree (*xml,
                          readOversamplingFactor (storedAttribute (*xml, oversamplingProperty)).value_or (getOversampling()),
                          readAutoGain (storedAttribute (*xml, autoGainProperty)).value_or (isAutoGainOn()));
    // With -1, the lowest-numbered soloed band is kept: if bands 1 and 3 are soloed, band 3 is
    // switched off. This is not recorded as an undo step.
    enforceExclusiveSolo (-1, false);
    return true;
}

// A preset sets the sound, not how it is computed or listened to: oversampling and Auto Gain stay.
void TarnwhelmProcessor::restoreParameterTree (const juce::XmlElement& xml)
{
    replaceParameterTree (xml, getOversampling(), isAutoGainOn());
}

void TarnwhelmProcessor::replaceParameterTree (const juce::XmlElement& xml, int oversamplingToKeep, bool autoGainToKeep)
{
    juce::ValueTree restored (parametersType);
    // Everything in the XML is copied, including children and attributes with no parameter to
    // match.
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (xml), nullptr);

    // A parameter the block does not mention, or whose value is not a finite number, keeps its
    // current value; a PARAM without a value means the default. Spelling both out in the tree
    // keeps the next save identical to what was restored.
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        // The current value in the parameter's own units, the form the tree stores.
        const auto currentValue = ranged->convertFrom0to1 (ranged->getValue());
        // Only the first child with this ID is checked, and any later ones are removed next.
        auto child = restored.getChildWithProperty (idProperty, ranged->paramID);
        removeLaterDuplicates (restored, child);

        // For example, a block with no mix child gets one holding the current mix, a mix child
        // with no value gets the default of 1, and a mix value of "abc" is replaced by the current
        // mix.
        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idProperty, ranged->paramID, nullptr);
            child.setProperty (valueProperty, currentValue, nullptr);
            restored.appendChild (child, nullptr);
        }
        else if (! child.hasProperty (valueProperty))
        {
            child.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        }
        else if (! isFiniteNumber (child.getProperty (valueProperty)))
        {
            child.setProperty (valueProperty, currentValue, nullptr);
        }
    }

    // Off, factor 1, is left out of the tree, like Auto Gain while it is off.
    storeRootSetting (restored, oversamplingProperty, oversamplingToKeep == 1 ? juce::var() : juce::var (oversamplingToKeep));
    storeRootSetting (restored, autoGainProperty, storedAutoGain (autoGainToKeep));

    const juce::ScopedLock lock (treeLock);
    // Replacing the tree calls the listeners through valueTreeRedirected, and the flag stops them
    // from telling the host about a state it supplied itself.
    const juce::ScopedValueSetter<bool> replacing (replacingTree, true);
    parameters.replaceState (restored);
}

void TarnwhelmProcessor::setOversampling (int factor)
{
    // Only 1, 2, 4 and 8 are accepted; 3 or 16 change nothing.
    if (! readOversamplingFactor (factor).has_value())
        return;

    const juce::ScopedLock lock (treeLock);
    // The property change reaches valueTreePropertyChanged, which updates the atomic and the
    // latency.
    parameters.state.setProperty (oversamplingProperty, factor, nullptr);
}

void TarnwhelmProcessor::setAutoGain (bool on)
{
    const juce::ScopedLock lock (treeLock);
    // Removes the property while off, which valueTreePropertyChanged reads back as off.
    storeRootSetting (parameters.state, autoGainProperty, storedAutoGain (on));
}

void TarnwhelmProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the root's own properties matter; changes to parameter children are ignored.
    if (tree != parameters.state)
        return;

    if (property == oversamplingProperty)
        takeOversamplingFromTree();
    else if (property == autoGainProperty)
        takeAutoGainFromTree();
}

void TarnwhelmProcessor::valueTreeRedirected (juce::ValueTree&)
{
    // The whole tree has been replaced, so both settings are read again.
    takeOversamplingFromTree();
    takeAutoGainFromTree();
}

// The audio thread reads the choice from an atomic; the host hears of the new latency and that
// the project has changed.
void TarnwhelmProcessor::takeOversamplingFromTree()
{
    // A missing or unusable value means Off.
    const auto factor = readOversamplingFactor (parameters.state.getProperty (oversamplingProperty)).value_or (1);

    // An unchanged factor leaves the latency alone and tells the host nothing.
    if (oversamplingFactor.exchange (factor) == factor)
        return;

    // The latency comes from the factor alone, so the host learns of it before the next
    // prepareToPlay.
    setLatencySamples (Oversampler::latencyFor (factor));
    tellHostStateChanged();
}

void TarnwhelmProcessor::takeAutoGainFromTree()
{
    // A missing or unusable value means off.
    const auto on = readAutoGain (parameters.state.getProperty (autoGainProperty)).value_or (false);

    if (autoGainOn.exchange (on) != on)
        tellHostStateChanged();
}

// Unless the host is the one restoring the state: then it knows.
void TarnwhelmProcessor::tellHostStateChanged()
{
    if (! replacingTree)
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

bool TarnwhelmProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    // Only mono or stereo output is accepted, and the input must match it, so mono in and stereo
    // out is refused.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

bool TarnwhelmProcessor::isSoloOn (int band) const
{
    // The band must be 0 to 3; the index is not checked.
    return readRaw (values.bands[(size_t) band].solo) > 0.5f;
}

void TarnwhelmProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The rule itself only switches solos off, so every solo switched on, even one that a host
    // thread switches on while the rule runs on the message thread, is the latest to keep.
    if (newValue < 0.5f)
        return;

    // Can run on any thread, so it only records the band for the timer. If two solos go on within
    // one poll, the later one is kept: band 1 then band 2 leaves band 2 soloed.
    for (int band = 0; band < (int) soloParameterIds.size(); ++band)
    {
        if (parameterID == soloParameterIds[(size_t) band])
        {
            pendingSoloBand.store (band);
            return;
        }
    }
}

void TarnwhelmProcessor::timerCallback()
{
    applyPendingSolo();
}

void TarnwhelmProcessor::applyPendingSolo()
{
    // The exchange clears the request, so each solo switched on is acted on once.
    const auto band = pendingSoloBand.exchange (-1);

    // A solo switched off again before the poll is ignored.
    if (band >= 0 && isSoloOn (band))
        enforceExclusiveSolo (band, true);
}

void TarnwhelmProcessor::enforceExclusiveSolo (int bandToKeep, bool asUndoTransaction)
{
    constexpr int numBands = BandLayout::numBands;

    // An index out of range means keep the lowest-numbered band that is soloed, or none if no band
    // is.
    if (bandToKeep < 0 || bandToKeep >= numBands)
    {
        bandToKeep = -1;

        for (int band = 0; band < numBands && bandToKeep < 0; ++band)
            if (isSoloOn (band))
                bandToKeep = band;
    }

    bool anyOtherSoloed = false;

    for (int band = 0; band < numBands; ++band)
        anyOtherSoloed = anyOtherSoloed || (band != bandToKeep && isSoloOn (band));

    // When no other band is soloed, nothing is done, so no empty undo step is recorded.
    if (! anyOtherSoloed)
        return;

    if (asUndoTransaction)
    {
        const juce::ScopedLock lock (treeLock);
        // The transaction begins under treeLock, so all the switch-offs below are undone as one
        // step.
        undoManager.beginNewTransaction ("Solo band");
    }

    for (int band = 0; band < numBands; ++band)
    {
        auto* solo = parameters.getParameter (ParameterIDs::bandSolo (band));

        // Solos already off are skipped and never sent to the host.
        if (band == bandToKeep || solo == nullptr || solo->getValue() <= 0.5f)
            continue;

        // Setting a solo to 0 reaches parameterChanged, which ignores values below 0.5, so this
        // never starts another poll.
        setAsHostGesture (*solo, 0.0f);
    }
}
}
