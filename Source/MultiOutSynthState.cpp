// Saved state and the program's own settings file.

#include "MultiOutSynth.h"

void MultiOutSynth::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();
    std::unique_ptr<juce::XmlElement> xml (state.createXml());

    for (int i = 0; i < numTracks; ++i)
    {
        const auto t = (size_t) i;
        xml->setAttribute ("inst" + juce::String (i), instrumentNames[t]);
        xml->setAttribute ("note" + juce::String (i), noteSetting[t]);
        xml->setAttribute ("tec" + juce::String (i), keyButtonText[t]);
    }

    xml->setAttribute ("disKit", kitNameLabel.getText());
    xml->setAttribute ("reskit", kitNumber.load());
    xml->setAttribute ("resrat", stretchRatio.load());

    destData.reset();
    copyXmlToBinary (*xml, destData);
}

void MultiOutSynth::setStateInformation (const void* data, int sizeInBytes)
{
    std::unique_ptr<juce::XmlElement> xml (getXmlFromBinary (data, sizeInBytes));

    if (xml == nullptr)
        return;

    const bool ours = xml->hasTagName (valueTreeState.state.getType());

    if (ours)
    {
        for (int i = 0; i < numTracks; ++i)
        {
            const auto t = (size_t) i;
            instrumentNames[t] = xml->getStringAttribute ("inst" + juce::String (i));
            noteSetting[t] = xml->getIntAttribute ("note" + juce::String (i));
            keyButtonText[t] = xml->getStringAttribute ("tec" + juce::String (i));
        }

        const auto kitName = xml->getStringAttribute ("disKit");
        kitNumber = xml->getIntAttribute ("reskit");
        stretchRatio = xml->getDoubleAttribute ("resrat");
        valueTreeState.replaceState (juce::ValueTree::fromXml (*xml));
        kitNameLabel.setText (kitName, juce::dontSendNotification);
    }

    kits();

    if (ours)
        bpmLabel.setText (juce::String (nativeBpm / stretchRatio.load()), juce::dontSendNotification);
}

void MultiOutSynth::initProperties()
{
#if JUCE_WINDOWS
    const juce::String appName ("Ritmolux");
#else
    const juce::String appName ("Ritmolux2");
#endif

    juce::PropertiesFile::Options options;
    options.applicationName = appName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile (appName)
                             .getFullPathName();
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    appProperties.setStorageParameters (options);

    if (auto* settings = appProperties.getUserSettings())
    {
        const auto file = settings->getFile();

        if (! file.existsAsFile())
            (void) file.create(); // a settings file we cannot create is simply done without
    }
}
