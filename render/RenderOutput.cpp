#include "RenderOutput.h"

#include <cerrno>
#include <cstring>

#if JUCE_WINDOWS
 #include <fcntl.h>
 #include <io.h>
#else
 #include <sys/stat.h>
#endif

/** A C stream as a juce::OutputStream, for standard output and for devices
    and pipes, which JUCE's FileOutputStream cannot open (it seeks to the end
    first). Failures stick: after one, nothing more is written. */
class RenderOutput::StdioStream : public juce::OutputStream
{
public:
    StdioStream (std::FILE* f, bool closeWhenDone) : file (f), owned (closeWhenDone) {}

    ~StdioStream() override
    {
        if (owned && file != nullptr)
            std::fclose (file);
    }

    bool write (const void* data, size_t numBytes) override
    {
        if (failed)
            return false;

        if (std::fwrite (data, 1, numBytes, file) != numBytes)
            return fail();

        position += (juce::int64) numBytes;
        return true;
    }

    void flush() override
    {
        if (! failed && std::fflush (file) != 0)
            fail();
    }

    /** Flushes and, when the stream owns the file, closes it. */
    bool close()
    {
        flush();

        if (owned && file != nullptr)
        {
            if (std::fclose (file) != 0 && ! failed)
                fail();

            file = nullptr;
        }

        return ! failed;
    }

    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64) override { return false; }

    juce::String getError() const { return error; }

private:
    std::FILE* file;
    const bool owned;
    bool failed = false;
    juce::int64 position = 0;
    juce::String error;

    bool fail()
    {
        failed = true;
        error = juce::String (std::strerror (errno));
        return false;
    }
};

std::optional<RenderOutput::Kind> RenderOutput::classify (const juce::File& target, bool toStandardOutput,
                                                          const juce::File& hitsFile, juce::String& error)
{
    if (toStandardOutput)
        return Kind::standardOutput;

    // A link is followed, so that the file it names is the one replaced.
    const auto resolved = target.isSymbolicLink() ? target.getLinkedTarget() : target;

    if (resolved.isDirectory())
    {
        error = "the output " + target.getFullPathName() + " is a folder: give a file name";
        return std::nullopt;
    }

    auto isHitsFile = hitsFile != juce::File() && resolved == (hitsFile.isSymbolicLink() ? hitsFile.getLinkedTarget() : hitsFile);

   #if ! JUCE_WINDOWS
    struct stat targetInfo {}, hitsInfo {};
    const auto targetExists = stat (target.getFullPathName().toRawUTF8(), &targetInfo) == 0;

    // The same file under another name (a hard link, "./hits.txt").
    if (targetExists && hitsFile != juce::File() && stat (hitsFile.getFullPathName().toRawUTF8(), &hitsInfo) == 0)
        isHitsFile = isHitsFile || (targetInfo.st_dev == hitsInfo.st_dev && targetInfo.st_ino == hitsInfo.st_ino);

    if (! isHitsFile && targetExists && ! S_ISREG (targetInfo.st_mode))
        return Kind::stream;
   #endif

    if (isHitsFile)
    {
        error = "the output " + target.getFullPathName() + " is the hits file: it would be overwritten";
        return std::nullopt;
    }

    return Kind::replaceFile;
}

RenderOutput::RenderOutput (Kind k, const juce::File& t) : kind (k), target (t) {}

RenderOutput::~RenderOutput()
{
    abandon();
}

juce::String RenderOutput::describe() const
{
    return kind == Kind::standardOutput ? juce::String ("standard output") : target.getFullPathName();
}

juce::File RenderOutput::getTemporaryFile() const
{
    return temporary != nullptr ? temporary->getFile() : juce::File();
}

bool RenderOutput::open (juce::String& error)
{
    jassert (output == nullptr);

    switch (kind)
    {
        case Kind::standardOutput:
           #if JUCE_WINDOWS
            _setmode (_fileno (stdout), _O_BINARY);
           #endif
            output = std::make_unique<StdioStream> (stdout, false);
            return true;

        case Kind::stream:
        {
            // A named pipe blocks here until someone reads it.
           #if JUCE_WINDOWS
            auto* f = _wfopen (target.getFullPathName().toWideCharPointer(), L"wb");
           #else
            auto* f = std::fopen (target.getFullPathName().toRawUTF8(), "wb");
           #endif

            if (f == nullptr)
            {
                error = "cannot write " + describe() + ": " + juce::String (std::strerror (errno));
                return false;
            }

            output = std::make_unique<StdioStream> (f, true);
            return true;
        }

        case Kind::replaceFile:
        {
            // Beside the target, so that the final rename stays on one file
            // system and replaces the target in one step.
            const auto resolved = target.isSymbolicLink() ? target.getLinkedTarget() : target;
            temporary = std::make_unique<juce::TemporaryFile> (resolved, juce::TemporaryFile::useHiddenFile);
            auto file = std::make_unique<juce::FileOutputStream> (temporary->getFile());

            if (! file->openedOk())
            {
                error = "cannot write " + describe() + ": " + file->getStatus().getErrorMessage();
                temporary.reset();
                return false;
            }

            output = std::move (file);
            return true;
        }
    }

    return false;
}

juce::OutputStream& RenderOutput::stream()
{
    jassert (output != nullptr);
    return *output;
}

bool RenderOutput::closeStream (juce::String& error)
{
    if (output == nullptr)
        return true;

    bool ok = true;

    if (auto* stdio = dynamic_cast<StdioStream*> (output.get()))
    {
        ok = stdio->close();
    }
    else if (auto* file = dynamic_cast<juce::FileOutputStream*> (output.get()))
    {
        file->flush();
        ok = file->getStatus().wasOk();
    }

    if (! ok)
        error = reasonForFailure();

    output.reset();
    return ok;
}

juce::String RenderOutput::reasonForFailure() const
{
    juce::String reason;

    if (auto* stdio = dynamic_cast<StdioStream*> (output.get()))
        reason = stdio->getError();
    else if (auto* file = dynamic_cast<juce::FileOutputStream*> (output.get()))
        reason = file->getStatus().getErrorMessage();

    // A write cut short by a full disk or a file-size limit reports no
    // error of its own; the next one would.
    if (reason.isEmpty())
        reason = "not all of the data could be written (is the disk full?)";

    return "writing " + describe() + " failed: " + reason;
}

juce::String RenderOutput::abandonAfterFailure()
{
    const auto reason = reasonForFailure();
    abandon();
    return reason;
}

bool RenderOutput::finish (juce::String& error)
{
    if (! closeStream (error))
    {
        abandon();
        return false;
    }

    if (temporary != nullptr)
    {
        if (! temporary->overwriteTargetFileWithTemporary())
        {
            error = "cannot replace " + describe() + " with the finished WAV";
            abandon();
            return false;
        }

        temporary.reset();
    }

    return true;
}

void RenderOutput::abandon()
{
    output.reset();

    if (temporary != nullptr)
    {
        temporary->deleteTemporaryFile();
        temporary.reset();
    }
}
