#pragma once

#include <juce_events/juce_events.h>

#include <optional>

//==============================================================================
/** Holds JUCE's message-manager lock while an object that owns components is
    built, restored or torn down by a thread other than the message thread.

    A plug-in host creates, restores and destroys the engine on a thread of
    its own while JUCE runs its message thread beside it (LV2 and VST3 on
    Linux do exactly that). The engine's labels, buttons and keyboard repaint
    as they change, and the keyboard and the parameter tree run timers; if the
    message thread fires one of those timers while its object is half
    destroyed, the call lands on a pure virtual function and the host aborts.

    As a base class listed first, it is built before and destroyed after
    everything else in the object, so a lock taken in the constructor or
    destructor covers the members and the other bases. On the message thread
    itself, or with no message manager at all, it does nothing.
*/
class MessageThreadAccess
{
protected:
    MessageThreadAccess()  { lockIfOffMessageThread(); }
    ~MessageThreadAccess() = default;

    void lockIfOffMessageThread()   { lockIfNeeded (lock); }
    void unlock()                   { lock.reset(); }

    /** For a single call (a state save or restore) from another thread. */
    struct ScopedAccess
    {
        ScopedAccess()   { lockIfNeeded (lock); }

        std::optional<juce::MessageManagerLock> lock;
    };

private:
    static void lockIfNeeded (std::optional<juce::MessageManagerLock>& target)
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm != nullptr && ! mm->currentThreadHasLockedMessageManager())
            target.emplace();
    }

    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadAccess)
};
