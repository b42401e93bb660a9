// Taking a written loop set out to a DAW: the panel menu's export items with
// their file dialog, and dragging the entry's name onto a DAW's track.
//
// Choosing an export fixes what is written (score, tempo, feel, key map) at
// once; the dialog then only asks where. Writing is applyExportChoice()'s,
// which the tests call directly.

#include "editor/PluginEditor.h"

namespace
{
    using Request = NewProject2AudioProcessorEditor::ExportRequest;

    juce::String extensionOf (Request::Kind kind)
    {
        return kind == Request::Kind::midi ? ".mid" : ".wav";
    }

    juce::String titleOf (const Request& request)
    {
        switch (request.kind)
        {
            case Request::Kind::midi:     return "Export the groove as a MIDI file";
            case Request::Kind::wavMix:   return "Export " + juce::String (request.bars) + " bars of the mix as WAV";
            case Request::Kind::wavStems: return "Export " + juce::String (request.bars) + " bars of each part as WAV (named after this file)";
        }

        return {};
    }
}

std::vector<int> NewProject2AudioProcessorEditor::exportBarChoices() const
{
    // The loop's own length, then longer whole numbers of its cycles.
    const auto* groove = processorRef.loadedGroove;
    const auto loopBars = groove != nullptr ? juce::jmax (1, groove->bars) : 4;
    std::vector<int> choices { loopBars };

    for (auto bars : { 4, 8, 16 })
        if (bars > loopBars && bars % loopBars == 0)
            choices.push_back (bars);

    return choices;
}

juce::PopupMenu NewProject2AudioProcessorEditor::createExportMenu() const
{
    const auto written = processorRef.loadedGroove != nullptr;
    juce::PopupMenu menu, mix, stems;

    for (auto bars : exportBarChoices())
    {
        const auto text = juce::String (bars) + (bars == 1 ? " bar..." : " bars...");
        mix.addItem (exportMixMenuIdBase + bars, text, written);
        stems.addItem (exportStemsMenuIdBase + bars, text, written);
    }

    menu.addItem (exportMidiMenuId, "Export MIDI file...", written);
    menu.addSubMenu ("Export WAV mix", mix, written);
    menu.addSubMenu ("Export WAV stems", stems, written);
    return menu;
}

std::optional<NewProject2AudioProcessorEditor::ExportRequest> NewProject2AudioProcessorEditor::exportRequestFor (int chosenId) const
{
    auto groove = processorRef.grooveToExport();

    if (! groove.has_value())
        return std::nullopt;

    ExportRequest request;
    request.groove = std::move (*groove);
    const auto choices = exportBarChoices();
    const auto offered = [&choices] (int bars) { return std::find (choices.begin(), choices.end(), bars) != choices.end(); };

    if (chosenId == exportMidiMenuId)
        request.kind = ExportRequest::Kind::midi;
    else if (offered (chosenId - exportMixMenuIdBase))
        request = { ExportRequest::Kind::wavMix, chosenId - exportMixMenuIdBase, std::move (request.groove) };
    else if (offered (chosenId - exportStemsMenuIdBase))
        request = { ExportRequest::Kind::wavStems, chosenId - exportStemsMenuIdBase, std::move (request.groove) };
    else
        return std::nullopt;

    return request;
}

void NewProject2AudioProcessorEditor::showExportChooser (const ExportRequest& request)
{
    if (! exportFolder.isDirectory())
        exportFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    const auto extension = extensionOf (request.kind);
    exportChooser = std::make_unique<juce::FileChooser> (titleOf (request),
                                                         exportFolder.getChildFile (GrooveExport::suggestedFileName (request.groove, extension)),
                                                         "*" + extension);

    juce::Component::SafePointer<NewProject2AudioProcessorEditor> safeThis (this);
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    exportChooser->launchAsync (flags, [safeThis, request, extension] (const juce::FileChooser& chooser)
    {
        const auto chosen = chooser.getResult();

        if (safeThis == nullptr || chosen == juce::File())
            return;

        juce::String error;

        if (! safeThis->applyExportChoice (request, chosen.withFileExtension (extension), error))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "The export failed", error);
    });
}

bool NewProject2AudioProcessorEditor::applyExportChoice (const ExportRequest& request, const juce::File& chosen, juce::String& error)
{
    exportFolder = chosen.getParentDirectory();

    switch (request.kind)
    {
        case ExportRequest::Kind::midi:     return GrooveExport::writeMidiFile (request.groove, chosen, error);
        case ExportRequest::Kind::wavMix:   return GrooveExport::writeWavMix (request.groove, request.bars, chosen, error);
        case ExportRequest::Kind::wavStems: return GrooveExport::writeWavStems (request.groove, request.bars, chosen, error);
    }

    return false;
}

juce::File NewProject2AudioProcessorEditor::writeGrooveForDrag() const
{
    const auto groove = processorRef.grooveToExport();

    if (! groove.has_value())
        return {};

    // Named after the set, as the DAW names the track or region after the
    // file; kept after the drag, since a DAW may read it only later.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("Ritmolux")
                          .getChildFile (GrooveExport::suggestedFileName (*groove, ".mid"));
    juce::String error;
    return GrooveExport::writeMidiFile (*groove, file, error) ? file : juce::File();
}

void NewProject2AudioProcessorEditor::dragGrooveOut()
{
    const auto file = writeGrooveForDrag();

    // JUCE drags files out of a window on Windows, macOS and Linux (X11);
    // elsewhere the call does nothing and returns false.
    if (file.existsAsFile())
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, &processorRef.kitNameLabel);
}
