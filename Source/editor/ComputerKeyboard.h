#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>

//==============================================================================
/** The on-screen keyboard, played from the computer keyboard the way JUCE's
    is (keys A, W, S, E, D, F, T, G, Y, H, U, J, K, O, L, P and ; from the
    base octave up), except that a held key is one press until it is
    released, and that the keys A, S, D, F, G, H, J and K belong to tracks 1
    to 8: each plays its track's trigger note, wherever the key map puts it.

    JUCE's keyboard polls its state twenty times a second for keys to
    redraw, whether or not anything changed. This one stops that poll and
    redraws when the state says a key went down or up: the state changes
    only on the message thread (KeyboardBridge), so nothing is missed.

    Window systems repeat a held key; some send each repeat as a release and
    a new press. In LATCH mode every press toggles its track, so a held key
    made the track stutter on and off. A released key therefore waits a
    moment before its note-off goes out: pressed again within that time, it
    was never released.
*/
class ComputerKeyboard : public juce::MidiKeyboardComponent
{
public:
    /** Longer than a repeat's release and press lie apart, far shorter than
        a player can lift a finger and strike again. */
    static constexpr juce::uint32 releaseGraceMs = 40;

    ComputerKeyboard (juce::MidiKeyboardState&, Orientation);
    ~ComputerKeyboard() override;

    /** Hides JUCE's: our own mapping follows this octave. */
    void setKeyPressBaseOctave (int newOctaveNumber);

    /** The trigger note of a track (0 to 7), which its key plays; unset, the
        track keys play their places on the keyboard like the others. */
    std::function<int (int track)> trackNote;

    /** The light a key shows over its face (transparent: none): what its
        track is doing. Unset, no key is lit. */
    std::function<juce::Colour (int note)> keyLight;

    /** Whether a key is held down; asks the window system unless replaced. */
    std::function<bool (const juce::KeyPress&)> isKeyDown = [] (const juce::KeyPress& key) { return key.isCurrentlyDown(); };

    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;

    /** Sends the note-offs of keys that have stayed up for the grace time
        (a timer calls it while any wait). */
    void sendDueReleases();

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    struct ReleaseTimer : public juce::Timer
    {
        explicit ReleaseTimer (ComputerKeyboard& k) : keyboard (k) {}
        void timerCallback() override { keyboard.sendDueReleases(); }
        ComputerKeyboard& keyboard;
    };

    /** Redraws the keys whose state changed, after the state's listeners
        have run (JUCE's own keyboard marks what to redraw as one of them). */
    struct KeyRedraw : public juce::MidiKeyboardState::Listener,
                       private juce::AsyncUpdater
    {
        explicit KeyRedraw (ComputerKeyboard& k);
        ~KeyRedraw() override;
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override      { triggerAsyncUpdate(); }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override     { triggerAsyncUpdate(); }
        void handleAsyncUpdate() override;
        ComputerKeyboard& keyboard;
    };

    /** JUCE's keyboard's own poll (a private base of it). */
    juce::Timer& keyboardPoll() noexcept;

    int noteFor (int keyIndex) const;
    void release (size_t keyIndex);
    void drawLight (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area) const;

    static constexpr const char* keys = "awsedftgyhujkolp;";
    static constexpr const char* trackKeys = "asdfghjk";
    static constexpr size_t numKeys = 17;

    juce::MidiKeyboardState& keyboardState;
    int baseOctave = 6;

    // Per key: the note its press sent (-1 while up), so that its release
    // ends that note even if the key map has moved its track since.
    std::array<int, numKeys> pressedNote;
    std::array<juce::uint32, numKeys> releasedAt {};    // 0: no release pending
    ReleaseTimer releaseTimer { *this };
    KeyRedraw keyRedraw { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComputerKeyboard)
};
