#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <memory>
#include <optional>

/** Where a render's WAV goes, and how it gets there without ever leaving a
    broken file in place of a good one:
    - standard output (-o -), written as it comes;
    - a device or named pipe, opened and written as it comes (replacing it
      by a regular file would destroy it);
    - anything else, written to a temporary file beside the target, which
      replaces the target only once the whole WAV is written and flushed.
    A folder, or the file the hits are read from, is refused. */
class RenderOutput
{
public:
    enum class Kind { standardOutput, stream, replaceFile };

    /** How the target is to be written, or nothing (and an error) when it
        must not be. */
    static std::optional<Kind> classify (const juce::File& target, bool toStandardOutput,
                                         const juce::File& hitsFile, juce::String& error);

    RenderOutput (Kind kind, const juce::File& target);
    ~RenderOutput();

    /** Opens the stream; false, with the reason, when it cannot. */
    bool open (juce::String& error);

    /** The stream to write to (after a successful open()). A failed write
        makes it return false, and every write after it too. */
    juce::OutputStream& stream();

    /** Flushes and closes; a temporary file then replaces the target.
        False, with the reason, on any failure; a temporary file is removed
        then. */
    bool finish (juce::String& error);

    /** Gives up: a temporary file is removed, a stream closed. */
    void abandon();

    /** Gives up after a write failed, and says why it failed. */
    juce::String abandonAfterFailure();

    /** "standard output" or the target's path, for messages. */
    juce::String describe() const;

    Kind getKind() const noexcept { return kind; }

    /** The temporary file being written, when there is one: for tests. */
    juce::File getTemporaryFile() const;

private:
    class StdioStream;

    const Kind kind;
    const juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::OutputStream> output;

    bool closeStream (juce::String& error);
    juce::String reasonForFailure() const;
};
