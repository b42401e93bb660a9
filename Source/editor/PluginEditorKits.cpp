// Kits of one's own on the panel: the track-sound menu that a right-click on
// a track's button or key opens, and the dialog that names a kit to save.
// The menus and the saving are the engine's; the editor shows them and asks.

#include "editor/PluginEditor.h"

void NewProject2AudioProcessorEditor::setUpTrackSoundMenus()
{
    for (size_t i = 0; i < processorRef.trackButtons.size(); ++i)
    {
        trackSoundClicks.watch (processorRef.trackButtons[i]);
        trackSoundClicks.watch (processorRef.keyButtons[i]);
    }
}

void NewProject2AudioProcessorEditor::trackSoundMenuClicked (juce::Component& button)
{
    for (size_t i = 0; i < processorRef.trackButtons.size(); ++i)
        if (&button == &processorRef.trackButtons[i] || &button == &processorRef.keyButtons[i])
            showTrackSoundMenu ((int) i);
}

void NewProject2AudioProcessorEditor::showTrackSoundMenu (int track)
{
    juce::Component::SafePointer<NewProject2AudioProcessorEditor> safeThis (this);

    // Aimed at the zoomed layer, so that the menu is drawn at the panel's scale.
    processorRef.createTrackSoundMenu (track).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&popupLayer).withMousePosition(),
                                                             [safeThis, track] (int chosenId)
                                                             {
                                                                 if (safeThis != nullptr)
                                                                     safeThis->applyTrackSoundMenuChoice (track, chosenId);
                                                             });
}

void NewProject2AudioProcessorEditor::applyTrackSoundMenuChoice (int track, int chosenId)
{
    if (chosenId == Catalogue::saveKitMenuId)
    {
        showSaveKitDialog();
        return;
    }

    processorRef.applyTrackSoundChoice (track, chosenId);

    // The mixer names its faders and switches after what their track plays.
    if (juce::isPositiveAndBelow (track, (int) volumeFaders.size()))
        volumeFaders[(size_t) track].setTextValueSuffix (" " + processorRef.instrumentNames[(size_t) track]);

    nameMixerSwitches();
}

void NewProject2AudioProcessorEditor::showSaveKitDialog()
{
    if (! processorRef.canChooseTrackSounds())
        return;

    saveKitDialog = std::make_unique<juce::AlertWindow> ("Save as my kit",
                                                         "The eight sounds playing now, under a name of yours. "
                                                         "It appears in the kit menu under \"My kits\".",
                                                         juce::MessageBoxIconType::NoIcon, this);

    // A kit of one's own suggests its own name (saved again, it is replaced);
    // a built-in kit suggests nothing that could be mistaken for it.
    const auto suggested = processorRef.kitNumber.load() == Catalogue::userKitEntry ? processorRef.userKit.name : juce::String();
    saveKitDialog->addTextEditor ("name", suggested, "Name:");

    if (auto* editorField = saveKitDialog->getTextEditor ("name"))
        editorField->setInputRestrictions (UserKits::maxNameLength);

    saveKitDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveKitDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<NewProject2AudioProcessorEditor> safeThis (this);
    saveKitDialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis] (int result)
    {
        if (safeThis == nullptr || safeThis->saveKitDialog == nullptr)
            return;

        const auto name = safeThis->saveKitDialog->getTextEditorContents ("name");
        safeThis->saveKitDialog.reset();

        if (result != 1)
            return;

        const auto saved = safeThis->applySaveKitName (name);

        if (saved.failed())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save as my kit",
                                                    saved.getErrorMessage(), {}, safeThis.getComponent());
    }), false);
}

juce::Result NewProject2AudioProcessorEditor::applySaveKitName (const juce::String& name)
{
    const auto saved = processorRef.saveUserKit (name);

    if (saved.failed())
        return saved;

    // The display page names the kit now in use.
    showDis();
    lkcolor();
    return saved;
}
