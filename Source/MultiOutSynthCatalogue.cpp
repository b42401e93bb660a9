// The catalogue: the kit and the loop set, the instrument table that kits
// resolve their names through, and the ways the user picks an entry.

#include "MultiOutSynth.h"
#include "Catalogue.h"

#include <BinaryData.h>

namespace
{
    struct Resource
    {
        const char* data;
        int size;
    };

    struct Instrument
    {
        const char* name;
        Resource sample;
    };

    #define RITMOLUX_RES(file) Resource { BinaryData::resource_Images_##file, BinaryData::resource_Images_##file##Size }

    // The names a kit may use. "Cajon" and "Cajon2" deliberately share one
    // recording.
    const Instrument instrumentTable[] = {
        { "Surdo",   RITMOLUX_RES (surdo_wav) },
        { "Bdrum",   RITMOLUX_RES (bdrum_wav) },
        { "Tamb",    RITMOLUX_RES (tamborim_wav) },
        { "Pand1",   RITMOLUX_RES (pandeiro1_wav) },
        { "Pand2",   RITMOLUX_RES (pandeiro2_wav) },
        { "PanHi",   RITMOLUX_RES (panhi_wav) },
        { "PanL",    RITMOLUX_RES (panlow_wav) },
        { "Shaker",  RITMOLUX_RES (shaker_wav) },
        { "Cuica1",  RITMOLUX_RES (cuica1_wav) },
        { "Cuica2",  RITMOLUX_RES (cuica2_wav) },
        { "HiHat",   RITMOLUX_RES (hh_wav) },
        { "Cajon",   RITMOLUX_RES (cajon2_wav) },
        { "Claps",   RITMOLUX_RES (claps_wav) },
        { "Reco",    RITMOLUX_RES (reco_wav) },
        { "Repiq",   RITMOLUX_RES (repique_wav) },
        { "Trilp",   RITMOLUX_RES (triloop_wav) },
        { "Surdo2",  RITMOLUX_RES (surdob_wav) },
        { "Caixa",   RITMOLUX_RES (caixa_wav) },
        { "Agogo1",  RITMOLUX_RES (agogo1_wav) },
        { "Agogo2",  RITMOLUX_RES (agogo2_wav) },
        { "Atabaq",  RITMOLUX_RES (atabaq_wav) },
        { "Timbal",  RITMOLUX_RES (timbal_wav) },
        { "PanL2",   RITMOLUX_RES (panlow2_wav) },
        { "OpenH",   RITMOLUX_RES (openh_wav) },
        { "Conga1",  RITMOLUX_RES (congao_wav) },
        { "Conga2",  RITMOLUX_RES (congac_wav) },
        { "Bongo1",  RITMOLUX_RES (bongol_wav) },
        { "Bongo2",  RITMOLUX_RES (bongoh_wav) },
        { "Castan",  RITMOLUX_RES (castan_wav) },
        { "Snare",   RITMOLUX_RES (snare_wav) },
        { "Casc",    RITMOLUX_RES (casc_wav) },
        { "Clave",   RITMOLUX_RES (clave_wav) },
        { "Cowgui",  RITMOLUX_RES (cowguiro_wav) },
        { "Guiro",   RITMOLUX_RES (guiro_wav) },
        { "Alfaia",  RITMOLUX_RES (alfaia_wav) },
        { "BDIxexa", RITMOLUX_RES (bdixexa_wav) },
        { "Crash",   RITMOLUX_RES (crash_wav) },
        { "HHh",     RITMOLUX_RES (hhhigh_wav) },
        { "HHixe",   RITMOLUX_RES (hhixexa_wav) },
        { "HHb",     RITMOLUX_RES (hhbaiao_wav) },
        { "Cmar",    RITMOLUX_RES (cmar_wav) },
        { "Cloop",   RITMOLUX_RES (caloop_wav) },
        { "Madei",   RITMOLUX_RES (madeira_wav) },
        { "Ago3",    RITMOLUX_RES (agocapo_wav) },
        { "Ago4",    RITMOLUX_RES (agofun_wav) },
        { "AgoIxe",  RITMOLUX_RES (agoixe_wav) },
        { "AgoLow",  RITMOLUX_RES (agomar_wav) },
        { "Agui1",   RITMOLUX_RES (aguidavi1_wav) },
        { "Agui2",   RITMOLUX_RES (aguidavi2_wav) },
        { "Apito1",  RITMOLUX_RES (apito_wav) },
        { "Apito2",  RITMOLUX_RES (apito2_wav) },
        { "BongoHi", RITMOLUX_RES (bongohi_wav) },
        { "Cajon2",  RITMOLUX_RES (cajon2_wav) },
        { "Cajon3",  RITMOLUX_RES (cajon3_wav) },
        { "Zab1",    RITMOLUX_RES (zab1_wav) },
        { "Zab2",    RITMOLUX_RES (zab2_wav) },
        { "Hat",     RITMOLUX_RES (prato_wav) },
        { "PanCap",  RITMOLUX_RES (pancap_wav) },
        { "Choc",    RITMOLUX_RES (choc_wav) },
        { "Clap2",   RITMOLUX_RES (clap2_wav) },
        { "SDSam",   RITMOLUX_RES (sdsamba_wav) },
    };

    // Entry 1, the kit: instrument names resolved through the table above.
    const char* const kitInstruments[] = { "Surdo", "Bdrum", "Tamb", "PanL", "PanHi", "Shaker", "Cuica1", "Cuica2" };

    // Entry 2, the loop set: display names and the recordings themselves.
    // Tracks 1 to 7 are 8-beat loops at 103 BPM; track 8 is a one-shot.
    const char* const loopSetNames[] = { "Muz4", "Surdo", "Rep", "Caixa", "Timbal", "Bacurim", "HiHat", "Timbau" };

    const Resource loopSetSamples[] = {
        RITMOLUX_RES (muz4full_wav), RITMOLUX_RES (muz4surdo_wav), RITMOLUX_RES (muz4rep_wav),
        RITMOLUX_RES (muz4caixa_wav), RITMOLUX_RES (muz4timb_wav), RITMOLUX_RES (muz4bac_wav),
        RITMOLUX_RES (muz4hh_wav), RITMOLUX_RES (timbal_wav)
    };

    constexpr double loopSetNativeBpm = 103.0;

    #undef RITMOLUX_RES
}

bool Catalogue::findInstrument (const juce::String& name, const void*& data, int& size) noexcept
{
    for (auto& instrument : instrumentTable)
    {
        if (name == instrument.name)
        {
            data = instrument.sample.data;
            size = instrument.sample.size;
            return true;
        }
    }

    return false;
}

bool Catalogue::isEntry (int entry) noexcept
{
    return entry == kitEntry || entry == loopSetEntry;
}

int Catalogue::getNumInstruments() noexcept
{
    return (int) std::size (instrumentTable);
}

//==============================================================================
void MultiOutSynth::kits()
{
    const auto entry = kitNumber.load();

    if (entry == Catalogue::kitEntry)
    {
        for (size_t i = 0; i < instrumentNames.size(); ++i)
            instrumentNames[i] = kitInstruments[i];

        trackPlay();

        kitNameLabel.setText ("Samba1 Kit", juce::sendNotification);
        styleLabel.setText ("Samba", juce::sendNotification);
        kitIdLabel.setText ("Kit-01", juce::sendNotification);
    }
    else if (entry == Catalogue::loopSetEntry)
    {
        for (size_t i = 0; i < instrumentNames.size(); ++i)
            instrumentNames[i] = loopSetNames[i];

        kitNameLabel.setText ("Muzenza 103", juce::sendNotification);
        styleLabel.setText ("SambaReg", juce::sendNotification);
        kitIdLabel.setText ("Loop-12", juce::sendNotification);

        for (size_t i = 0; i < sampleData.size(); ++i)
        {
            sampleData[i] = loopSetSamples[i].data;
            sampleSize[i] = loopSetSamples[i].size;
        }

        nativeBpm = loopSetNativeBpm;
        loadKitArray();
    }
    // Any other number names no content: nothing changes.
}

void MultiOutSynth::trackPlay()
{
    // A name the table does not know keeps the track's previous sample.
    for (size_t i = 0; i < instrumentNames.size(); ++i)
        Catalogue::findInstrument (instrumentNames[i], sampleData[i], sampleSize[i]);

    loadKitArray();
}

void MultiOutSynth::getDkits()
{
    kitNumber = Catalogue::kitEntry;
    kits();
}

void MultiOutSynth::getDloops()
{
    kitNumber = Catalogue::loopSetEntry;
    kits();
}

void MultiOutSynth::kitsUp()
{
    kitNumber = juce::jmin (kitNumber.load() + 1, (int) Catalogue::loopSetEntry);
    kits();
}

void MultiOutSynth::kitsDown()
{
    kitNumber = juce::jmax (kitNumber.load() - 1, (int) Catalogue::kitEntry);
    kits();
}

void MultiOutSynth::factKits()
{
    applyKitMenuChoice (kitMenu.show());
}

void MultiOutSynth::factLoops()
{
    applyLoopMenuChoice (loopMenu.show());
}

void MultiOutSynth::applyKitMenuChoice (int chosenId)
{
    if (chosenId == 0)
        return;

    // Every kit name in the menu selects the one kit we ship.
    kitNumber = juce::jmin (chosenId, (int) Catalogue::kitEntry);
    kits();
}

void MultiOutSynth::applyLoopMenuChoice (int chosenId)
{
    if (chosenId == 0)
        return;

    // Every loop-set name in the menu selects the one loop set we ship.
    kitNumber = juce::jmin (chosenId, (int) Catalogue::loopSetEntry);
    kits();
}
