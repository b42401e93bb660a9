// The catalogue's index: menu items, entry numbers, the order the step
// arrows follow, the kits, and the instrument table that kits and loop-set
// scores name their samples by.

#include "engine/CatalogueContent.h"

#include <BinaryData.h>

#include <algorithm>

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
        const char* file;     // the default stroke's file name, without ".wav"
        Resource sample;
    };

    #define RITMOLUX_RES(file) #file, Resource { BinaryData::resource_Images_##file##_wav, BinaryData::resource_Images_##file##_wavSize }

    // The names a kit may use. "Cajon" and "Cajon2" deliberately share one
    // recording.
    const Instrument instrumentTable[] = {
        { "Surdo",   RITMOLUX_RES (surdo) },
        { "Bdrum",   RITMOLUX_RES (bdrum) },
        { "Tamb",    RITMOLUX_RES (tamborim) },
        { "Pand1",   RITMOLUX_RES (pandeiro1) },
        { "Pand2",   RITMOLUX_RES (pandeiro2) },
        { "PanHi",   RITMOLUX_RES (panhi) },
        { "PanL",    RITMOLUX_RES (panlow) },
        { "Shaker",  RITMOLUX_RES (shaker) },
        { "Cuica1",  RITMOLUX_RES (cuica1) },
        { "Cuica2",  RITMOLUX_RES (cuica2) },
        { "HiHat",   RITMOLUX_RES (hh) },
        { "Cajon",   RITMOLUX_RES (cajon2) },
        { "Claps",   RITMOLUX_RES (claps) },
        { "Reco",    RITMOLUX_RES (reco) },
        { "Repiq",   RITMOLUX_RES (repique) },
        { "Trilp",   RITMOLUX_RES (triloop) },
        { "Surdo2",  RITMOLUX_RES (surdob) },
        { "Caixa",   RITMOLUX_RES (caixa) },
        { "Agogo1",  RITMOLUX_RES (agogo1) },
        { "Agogo2",  RITMOLUX_RES (agogo2) },
        { "Atabaq",  RITMOLUX_RES (atabaq) },
        { "Timbal",  RITMOLUX_RES (timbal) },
        { "PanL2",   RITMOLUX_RES (panlow2) },
        { "OpenH",   RITMOLUX_RES (openh) },
        { "Conga1",  RITMOLUX_RES (congao) },
        { "Conga2",  RITMOLUX_RES (congac) },
        { "Bongo1",  RITMOLUX_RES (bongol) },
        { "Bongo2",  RITMOLUX_RES (bongoh) },
        { "Castan",  RITMOLUX_RES (castan) },
        { "Snare",   RITMOLUX_RES (snare) },
        { "Casc",    RITMOLUX_RES (casc) },
        { "Clave",   RITMOLUX_RES (clave) },
        { "Cowgui",  RITMOLUX_RES (cowguiro) },
        { "Guiro",   RITMOLUX_RES (guiro) },
        { "Alfaia",  RITMOLUX_RES (alfaia) },
        { "BDIxexa", RITMOLUX_RES (bdixexa) },
        { "Crash",   RITMOLUX_RES (crash) },
        { "HHh",     RITMOLUX_RES (hhhigh) },
        { "HHixe",   RITMOLUX_RES (hhixexa) },
        { "HHb",     RITMOLUX_RES (hhbaiao) },
        { "Cmar",    RITMOLUX_RES (cmar) },
        { "Cloop",   RITMOLUX_RES (caloop) },
        { "Madei",   RITMOLUX_RES (madeira) },
        { "Ago3",    RITMOLUX_RES (agocapo) },
        { "Ago4",    RITMOLUX_RES (agofun) },
        { "AgoIxe",  RITMOLUX_RES (agoixe) },
        { "AgoLow",  RITMOLUX_RES (agomar) },
        { "Agui1",   RITMOLUX_RES (aguidavi1) },
        { "Agui2",   RITMOLUX_RES (aguidavi2) },
        { "Apito1",  RITMOLUX_RES (apito) },
        { "Apito2",  RITMOLUX_RES (apito2) },
        { "BongoHi", RITMOLUX_RES (bongohi) },
        { "Cajon2",  RITMOLUX_RES (cajon2) },
        { "Cajon3",  RITMOLUX_RES (cajon3) },
        { "Zab1",    RITMOLUX_RES (zab1) },
        { "Zab2",    RITMOLUX_RES (zab2) },
        { "Hat",     RITMOLUX_RES (prato) },
        { "PanCap",  RITMOLUX_RES (pancap) },
        { "Choc",    RITMOLUX_RES (choc) },
        { "Clap2",   RITMOLUX_RES (clap2) },
        { "SDSam",   RITMOLUX_RES (sdsamba) },
        // The berimbau's three sounds: open wire, coin pressed (a tone
        // higher), and the coin's buzz.
        { "Berim1",  RITMOLUX_RES (berimbau1) },
        { "Berim2",  RITMOLUX_RES (berimbau2) },
        { "BerimChi", RITMOLUX_RES (berimbauchi) },
        // The instruments the loop sets used to stand in for with others:
        // a real triangle (open and muted) rather than hi-hats, the brush
        // rather than the snare's stick hit, the bongo player's campana
        // rather than a low agogo, maracas rather than the ganza, the
        // third surdo, and the rum's two smaller atabaques.
        { "Triang",  RITMOLUX_RES (triang) },
        { "TriMut",  RITMOLUX_RES (trimut) },
        { "Brush",   RITMOLUX_RES (brush) },
        { "Campana", RITMOLUX_RES (campana) },
        { "Maraca",  RITMOLUX_RES (maraca) },
        { "Surdo3",  RITMOLUX_RES (surdo3) },
        { "Surdo3M", RITMOLUX_RES (surdo3m) },
        { "Rumpi",   RITMOLUX_RES (rumpi) },
        { "Le",      RITMOLUX_RES (le) },
        // The zabumba's thin rod on its bottom head, the forro styles'
        // answer to the mallet, which the loop sets played on the tamborim.
        { "Bacalh",  RITMOLUX_RES (bacalh) },
        // The second fundo's muted stroke beside the first's ("Cmar") and
        // the third's, and the pratos clashed and choked against the chest
        // ("Hat" rings out).
        { "Surdo2M", RITMOLUX_RES (surdobm) },
        { "PratoC",  RITMOLUX_RES (pratoc) },
    };

    #undef RITMOLUX_RES

    // The families the track-sound menu groups the one-shots in, and each
    // one-shot as a musician would ask for it. Every name of the instrument
    // table is listed exactly once (the catalogue's tests hold it to that);
    // the names on the left stay the ids that kits, sessions and kit files
    // use.
    enum SoundFamily : int
    {
        bassDrums, snares, frameDrums, handDrums, bells, shakers, cymbals, colour, numSoundFamilies
    };

    const char* const soundFamilyNames[numSoundFamilies] = {
        "Surdos and bass drums", "Caixas and snares", "Tamborins, pandeiros and frame drums", "Hand drums",
        "Bells and woods", "Shakers and scrapers", "Cymbals and hats",
        "Colour: cuica, whistles, claps, berimbau, triangle"
    };

    struct OneShotName
    {
        SoundFamily family;
        const char* id;
        const char* menuName;
    };

    const OneShotName oneShotTable[] = {
        { bassDrums,  "Surdo",    "Surdo 1 (open)" },
        { bassDrums,  "Cmar",     "Surdo 1, muted" },
        { bassDrums,  "Surdo2",   "Surdo 2 (open)" },
        { bassDrums,  "Surdo2M",  "Surdo 2, muted" },
        { bassDrums,  "Surdo3",   "Surdo 3 (open)" },
        { bassDrums,  "Surdo3M",  "Surdo 3, muted" },
        { bassDrums,  "Alfaia",   "Alfaia (maracatu bass drum)" },
        { bassDrums,  "Bacalh",   "Bacalhau (zabumba rod)" },
        { bassDrums,  "Bdrum",    "Bass drum, hard beater" },
        { bassDrums,  "BDIxexa",  "Bass drum, felt beater" },

        { snares,     "Caixa",    "Caixa" },
        { snares,     "Cloop",    "Caixa pick-up figure" },
        { snares,     "SDSam",    "Samba snare, rimshot" },
        { snares,     "Repiq",    "Repique, rim stroke" },
        { snares,     "Snare",    "Snare drum" },
        { snares,     "Brush",    "Snare drum, brush" },

        { frameDrums, "Tamb",     "Tamborim" },
        { frameDrums, "Pand1",    "Pandeiro, fingertips" },
        { frameDrums, "Pand2",    "Pandeiro, open thumb" },
        { frameDrums, "PanHi",    "Pandeiro, slap (tapa)" },
        { frameDrums, "PanL",     "Pandeiro, low thumb" },
        { frameDrums, "PanL2",    "Pandeiro, low bent stroke" },
        { frameDrums, "PanCap",   "Pandeiro (capoeira)" },

        { handDrums,  "Atabaq",   "Atabaque" },
        { handDrums,  "Rumpi",    "Atabaque rumpi (middle)" },
        { handDrums,  "Le",       "Atabaque le (small)" },
        { handDrums,  "Agui1",    "Aguidavi on atabaque, open" },
        { handDrums,  "Agui2",    "Aguidavi on atabaque, pressed" },
        { handDrums,  "Timbal",   "Timbal (timbau)" },
        { handDrums,  "Conga1",   "Conga, open tone" },
        { handDrums,  "Conga2",   "Conga, closed slap" },
        { handDrums,  "Bongo1",   "Bongo, low (hembra)" },
        { handDrums,  "Bongo2",   "Bongo, high (macho)" },
        { handDrums,  "BongoHi",  "Bongo, high slap" },
        { handDrums,  "Cajon",    "Cajon, bass" },
        { handDrums,  "Cajon2",   "Cajon 2, bass" },
        { handDrums,  "Cajon3",   "Cajon, slap" },

        { bells,      "Agogo1",   "Agogo, high bell" },
        { bells,      "Agogo2",   "Agogo, low bell" },
        { bells,      "Ago3",     "Agogo (capoeira)" },
        { bells,      "Ago4",     "Agogo, low, ringing" },
        { bells,      "AgoIxe",   "Agogo (ijexa), soft" },
        { bells,      "AgoLow",   "Agogo, low, damped" },
        { bells,      "Campana",  "Campana (bongo bell)" },
        { bells,      "Cowgui",   "Cowbell guiro" },
        { bells,      "Casc",     "Cascara (timbale shell)" },
        { bells,      "Clave",    "Claves" },
        { bells,      "Madei",    "Madeira (woodblock)" },
        { bells,      "Castan",   "Castanets" },

        { shakers,    "Shaker",   "Shaker (ganza)" },
        { shakers,    "Choc",     "Chocalho" },
        { shakers,    "Maraca",   "Maracas" },
        { shakers,    "Zab1",     "Xequere" },
        { shakers,    "Zab2",     "Caxixi" },
        { shakers,    "Reco",     "Reco-reco" },
        { shakers,    "Guiro",    "Guiro" },

        { cymbals,    "HiHat",    "Hi-hat, closed" },
        { cymbals,    "HHh",      "Hi-hat, small, closed" },
        { cymbals,    "OpenH",    "Hi-hat, open" },
        { cymbals,    "HHixe",    "Hi-hat, loose (ijexa)" },
        { cymbals,    "HHb",      "Hi-hat, foot (baiao)" },
        { cymbals,    "Crash",    "Crash cymbal" },
        { cymbals,    "Hat",      "Pratos, clashed" },
        { cymbals,    "PratoC",   "Pratos, choked" },

        { colour,     "Cuica1",   "Cuica, high" },
        { colour,     "Cuica2",   "Cuica, low" },
        { colour,     "Apito1",   "Apito (whistle), short" },
        { colour,     "Apito2",   "Apito, two-tone" },
        { colour,     "Claps",    "Hand claps, group" },
        { colour,     "Clap2",    "Hand clap" },
        { colour,     "Berim1",   "Berimbau, open" },
        { colour,     "Berim2",   "Berimbau, coin pressed" },
        { colour,     "BerimChi", "Berimbau, chi" },
        { colour,     "Triang",   "Triangle, open" },
        { colour,     "TriMut",   "Triangle, muted" },
        { colour,     "Trilp",    "Triangle figure" },
    };

    const char* const kitMenuItems[] = {
        "Samba 1", "Samba 2", "Samba 3", "Samba Reg", "Samba Reg2", "Samba PA", "SambaPA2", "Batucada",
        "Funk", "Baiao", "Ixexa", "BossaNova", "AfroBrasil", "Afro 2", "Muzenza", "Rumba", "Bolero",
        "Guaguanco", "Salsa", "Misc 1", "Misc 2", "Misc 3", "Misc 4", "Misc 5"
    };

    const char* const loopMenuItems[] = {
        "Samba Lento", "Samba PA", "Samba Reg", "Baiao", "Batucada", "Funk", "PA 91", "PA 105", "Muz 121",
        "Muz 98", "Muz 138", "Muz 103", "Mara120", "Mara104", "BossaNova", "Bossa 2", "Bossa 3", "Bossa 4",
        "RastaPe 1", "Xaxado", "Afro 144", "Ixexa 103", "Ixexa 2", "Afro 133", "Afro 102", "AfroIxexa",
        "SambaRoda", "Umbanda", "Bolero", "Bolero 2", "Salsa 2", "SonMoturno", "Cap Angola", "Cap Caval",
        "Cap SR 3", "Sao Bento P"
    };

    static_assert ((int) std::size (kitMenuItems) == Catalogue::lastKitMenuId);
    static_assert ((int) std::size (loopMenuItems) == Catalogue::lastLoopMenuId - Catalogue::firstLoopMenuId + 1);

    // Each kit is set up the way a player of the style would lay out the
    // instruments: low drums first, then the mid voices, the bells and
    // shakers, and the colour instruments last.
    const Catalogue::KitContent kitTable[] = {
        { 1,  "Samba1 Kit",   "Samba",    { "Surdo", "Bdrum", "Tamb", "PanL", "PanHi", "Shaker", "Cuica1", "Cuica2" } },
        { 2,  "Samba2 Kit",   "Samba",    { "Surdo", "Surdo2", "Caixa", "Repiq", "Tamb", "Choc", "Agogo1", "Agogo2" } },
        { 3,  "Samba3 Kit",   "Samba",    { "Surdo2", "Surdo", "SDSam", "Tamb", "Pand1", "Pand2", "Reco", "Apito1" } },
        { 4,  "SambaReg Kit", "SambaReg", { "Surdo", "Surdo2", "Cmar", "Repiq", "Caixa", "Timbal", "HiHat", "OpenH" } },
        { 5,  "SambaReg2 Kit", "SambaReg", { "Surdo2", "Cmar", "Repiq", "SDSam", "Timbal", "Agogo2", "Shaker", "Apito2" } },
        { 6,  "SambaPA Kit",  "SambaPA",  { "Surdo", "Surdo2", "Cmar", "Repiq", "Caixa", "Timbal", "HHh", "Hat" } },
        { 7,  "SambaPA2 Kit", "SambaPA",  { "Surdo2", "Surdo", "Timbal", "SDSam", "Repiq", "Claps", "Agogo1", "Crash" } },
        { 8,  "Batucada Kit", "Samba",    { "Surdo", "Surdo2", "Caixa", "Repiq", "Tamb", "Choc", "Cuica1", "Apito1" } },
        { 9,  "Funk Kit",     "Funk",     { "Bdrum", "Snare", "HiHat", "OpenH", "Claps", "Tamb", "Ago4", "Cuica2" } },
        { 10, "Baiao Kit",    "Baiao",    { "BDIxexa", "Madei", "HHh", "HHb", "Trilp", "Shaker", "Pand1", "Agogo2" } },
        { 11, "Ixexa Kit",    "Ixexa",    { "BDIxexa", "Atabaq", "Agui1", "Agui2", "AgoIxe", "Agogo2", "Zab1", "HHixe" } },
        { 12, "Bossa Kit",    "Bossa",    { "BDIxexa", "Clave", "Snare", "Shaker", "HiHat", "OpenH", "Conga1", "Agogo2" } },
        { 13, "AfroBras Kit", "Afro",     { "Surdo", "Atabaq", "Timbal", "Agogo1", "Agogo2", "Zab1", "Zab2", "Claps" } },
        { 14, "Afro2 Kit",    "Afro",     { "Surdo2", "Cmar", "Repiq", "Timbal", "Atabaq", "Ago3", "Zab1", "Hat" } },
        { 15, "Muzenza Kit",  "SambaReg", { "Surdo", "Surdo2", "Repiq", "Caixa", "Timbal", "Cloop", "HiHat", "Apito2" } },
        { 16, "Rumba Kit",    "Rumba",    { "Cajon", "Cajon3", "Conga1", "Conga2", "Castan", "Claps", "Clap2", "Shaker" } },
        { 17, "Bolero Kit",   "Bolero",   { "Conga1", "Bongo1", "Bongo2", "BongoHi", "Guiro", "Shaker", "Clave", "Castan" } },
        { 18, "Guaguanco Kit", "Rumba",    { "Conga1", "Conga2", "Cajon", "Casc", "Madei", "Clave", "Clap2", "Shaker" } },
        { 19, "Salsa Kit",    "Salsa",    { "Conga1", "Conga2", "Bongo1", "Bongo2", "AgoLow", "Casc", "Clave", "Guiro" } },
        { 20, "Misc1 Kit",    "Misc",     { "Apito1", "Apito2", "Cuica1", "Cuica2", "Crash", "Hat", "Claps", "Reco" } },
        { 21, "Misc2 Kit",    "Misc",     { "Bdrum", "Snare", "HiHat", "OpenH", "HHh", "Crash", "Claps", "Cajon" } },
        { 22, "Misc3 Kit",    "Capoeira", { "Berim1", "Berim2", "BerimChi", "PanCap", "Atabaq", "Ago3", "Reco", "Claps" } },
        { 23, "Misc4 Kit",    "Misc",     { "Alfaia", "Cmar", "Caixa", "SDSam", "AgoLow", "Zab1", "Zab2", "Apito2" } },
        { 24, "Misc5 Kit",    "Misc",     { "Pand1", "Pand2", "PanHi", "PanL", "PanL2", "Choc", "Zab2", "Shaker" } },
    };

    static_assert ((int) std::size (kitTable) == Catalogue::lastKitMenuId);

    bool isMenuId (int menuId) noexcept
    {
        return menuId >= Catalogue::firstKitMenuId && menuId <= Catalogue::lastLoopMenuId;
    }

    juce::String twoDigits (int n)
    {
        return juce::String (n).paddedLeft ('0', 2);
    }
}

namespace Catalogue
{
    const std::array<const char*, numTracks> muzenzaTrackNames { "Muz4", "Surdo", "Rep", "Caixa", "Timbal", "Bacurim", "HiHat", "Timbau" };

    bool findInstrument (const juce::String& name, const void*& data, int& size) noexcept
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

    int getNumInstruments() noexcept
    {
        return (int) std::size (instrumentTable);
    }

    juce::String instrumentName (int index)
    {
        return juce::isPositiveAndBelow (index, getNumInstruments()) ? juce::String (instrumentTable[index].name) : juce::String();
    }

    bool isInstrument (const juce::String& name) noexcept
    {
        return std::any_of (std::begin (instrumentTable), std::end (instrumentTable),
                            [&name] (const Instrument& i) { return name == i.name; });
    }

    const juce::StringArray& soundFamilies()
    {
        static const juce::StringArray families (soundFamilyNames, numSoundFamilies);
        return families;
    }

    const std::vector<OneShot>& oneShots()
    {
        static const std::vector<OneShot> list = []
        {
            std::vector<OneShot> made;

            for (const auto& o : oneShotTable)
                made.push_back ({ o.id, o.menuName, (int) o.family });

            return made;
        }();

        return list;
    }

    juce::String oneShotMenuName (const juce::String& name)
    {
        for (const auto& o : oneShotTable)
            if (name == o.id)
                return o.menuName;

        return name;
    }

    int dynamicOf (float velocity) noexcept
    {
        if (velocity < 0.4f)
            return soft;

        return velocity < 0.8f ? medium : hard;
    }

    int playedDynamic (float velocity, const std::array<int, numDynamics>& takesPerDynamic) noexcept
    {
        const auto wanted = dynamicOf (velocity);

        for (const auto step : { 0, 1, -1, 2, -2 })
            if (juce::isPositiveAndBelow (wanted + step, numDynamics) && takesPerDynamic[(size_t) (wanted + step)] > 0)
                return wanted + step;

        return hard;
    }

    Strokes findStrokesOfFile (const void* defaultData)
    {
        Strokes strokes;
        const auto found = std::find_if (std::begin (instrumentTable), std::end (instrumentTable),
                                         [defaultData] (const Instrument& i) { return i.sample.data == defaultData; });

        if (defaultData == nullptr || found == std::end (instrumentTable))
            return strokes;

        // The default file is the hard stroke's first take; the others are
        // found by name: <file>_<p|m|f><take>.wav, takes counted from 1
        // without gaps.
        const char dynamicLetters[numDynamics] = { 'p', 'm', 'f' };
        strokes[hard].push_back ({ found->sample.data, found->sample.size });

        for (int d = 0; d < numDynamics; ++d)
        {
            for (int take = (d == hard ? 2 : 1); take <= maxTakes; ++take)
            {
                const auto resourceName = juce::String ("resource_Images_") + found->file + "_"
                                        + dynamicLetters[d] + juce::String (take) + "_wav";
                int size = 0;
                const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);

                if (data == nullptr)
                    break;

                strokes[(size_t) d].push_back ({ data, size });
            }
        }

        return strokes;
    }

    Strokes findStrokes (const juce::String& name)
    {
        const void* data = nullptr;
        int size = 0;

        return findInstrument (name, data, size) ? findStrokesOfFile (data) : Strokes {};
    }

    const KitContent* findKit (int menuId) noexcept
    {
        if (menuId < firstKitMenuId || menuId > lastKitMenuId)
            return nullptr;

        return &kitTable[menuId - firstKitMenuId];
    }

    int entryForMenuId (int menuId) noexcept
    {
        if (! isMenuId (menuId))
            return 0;

        if (menuId == firstKitMenuId)
            return kitEntry;

        if (menuId == muzenzaMenuId)
            return loopSetEntry;

        return menuEntryOffset + menuId;
    }

    int menuIdForEntry (int entry) noexcept
    {
        if (entry == kitEntry)
            return firstKitMenuId;

        if (entry == loopSetEntry)
            return muzenzaMenuId;

        const auto menuId = entry - menuEntryOffset;

        // The two old numbers are the only names of their items.
        if (! isMenuId (menuId) || menuId == firstKitMenuId || menuId == muzenzaMenuId)
            return 0;

        return menuId;
    }

    // The menus list kits before loop sets, so menu order is the stepping
    // order. At either end the arrow stays and reloads the entry, as it
    // always has; from a number that names nothing it starts at the first kit.
    int nextEntry (int entry) noexcept
    {
        const auto menuId = menuIdForEntry (entry);

        if (menuId == 0)
            return kitEntry;

        return entryForMenuId (juce::jmin (menuId + 1, lastLoopMenuId));
    }

    int previousEntry (int entry) noexcept
    {
        const auto menuId = menuIdForEntry (entry);

        if (menuId == 0)
            return kitEntry;

        return entryForMenuId (juce::jmax (menuId - 1, firstKitMenuId));
    }

    juce::String menuName (int menuId)
    {
        if (menuId >= firstKitMenuId && menuId <= lastKitMenuId)
            return kitMenuItems[menuId - firstKitMenuId];

        if (menuId >= firstLoopMenuId && menuId <= lastLoopMenuId)
            return loopMenuItems[menuId - firstLoopMenuId];

        return {};
    }

    juce::String nameAtTempo (const juce::String& name, double nativeBpm, double playingBpm)
    {
        const auto last = name.fromLastOccurrenceOf (" ", false, false);

        if (nativeBpm <= 0.0 || last == name || ! last.containsOnly ("0123456789")
            || last.getIntValue() != (int) std::lround (nativeBpm))
            return name;

        return name.upToLastOccurrenceOf (" ", true, false) + juce::String (std::lround (playingBpm));
    }

    juce::String fullDescription (int menuId)
    {
        const auto info = describe (menuId);

        if (info.menuId == 0)
            return {};

        // Names the display can only abbreviate, written out.
        static const std::pair<int, const char*> writtenOut[] = {
            { 25, "Samba lento" }, { 29, "Batucada (samba bateria)" }, { 30, "Samba-funk" }, { 43, "Rastape (forro)" },
            { 44, "Xaxado (forro)" }, { 46, "Ijexa" }, { 47, "Ijexa" }, { 50, "Afro-ijexa" }, { 51, "Samba de roda" },
            { 52, "Umbanda toque" }, { 56, "Son montuno" }, { 57, "Capoeira Angola" }, { 58, "Cavalaria (capoeira toque)" },
            { 59, "Sao Bento Grande (capoeira Regional)" }, { 60, "Sao Bento Pequeno (capoeira toque)" },
        };

        auto name = info.name;

        for (const auto& [id, text] : writtenOut)
            if (id == menuId)
                name = text;

        const auto family = styleFamilyOf (info.style);

        if (info.isKit)
            return name + ": a kit of " + family.toLowerCase() + " instruments";

        return name + ": " + family.toLowerCase() + ", " + juce::String (juce::roundToInt (info.nativeBpm)) + " BPM, "
                    + juce::String (info.bars) + (info.bars == 1 ? " bar" : " bars") + " a loop";
    }

    const juce::StringArray& styleFamilies()
    {
        static const juce::StringArray families { "Samba", "Samba-reggae and blocos afro", "Afro-Brazilian and ijexa",
                                                  "Maracatu", "Baiao and forro", "Bossa nova", "Capoeira", "Cuban",
                                                  "Other" };
        return families;
    }

    juce::String styleFamilyOf (const juce::String& style)
    {
        // The styles' short names, as the display shows them, by family.
        static const std::pair<const char*, int> styles[] = {
            { "Samba", 0 }, { "Funk", 0 },
            { "SambaReg", 1 }, { "SambaPA", 1 },
            { "Afro", 2 }, { "Ixexa", 2 },
            { "Maracatu", 3 },
            { "Baiao", 4 }, { "Forro", 4 },
            { "Bossa", 5 },
            { "Capoeira", 6 },
            { "Rumba", 7 }, { "Bolero", 7 }, { "Salsa", 7 }, { "Son", 7 },
        };

        for (const auto& [name, family] : styles)
            if (style == name)
                return styleFamilies()[family];

        return styleFamilies()[styleFamilies().size() - 1];
    }

    EntryInfo describe (int menuId)
    {
        EntryInfo info;

        if (! isMenuId (menuId))
            return info;

        info.menuId = menuId;
        info.entry = entryForMenuId (menuId);
        info.menuName = menuName (menuId);

        if (auto* kit = findKit (menuId))
        {
            info.isKit = true;
            info.name = kit->name;
            info.style = kit->style;
            info.id = "Kit-" + twoDigits (menuId);

            for (size_t i = 0; i < info.trackNames.size(); ++i)
                info.trackNames[i] = kit->instruments[i];

            return info;
        }

        info.isKit = false;
        info.id = "Loop-" + twoDigits (menuId - firstLoopMenuId + 1);

        if (menuId == muzenzaMenuId)
        {
            info.name = "Muzenza 103";
            info.style = "SambaReg";
            info.nativeBpm = muzenzaBpm;
            info.bars = 2;

            for (size_t i = 0; i < info.trackNames.size(); ++i)
                info.trackNames[i] = muzenzaTrackNames[i];

            return info;
        }

        if (auto* groove = findGroove (menuId))
        {
            const auto scored = describeScore (*groove);
            info.name = scored.name;
            info.style = scored.style;
            info.nativeBpm = scored.nativeBpm;
            info.bars = scored.bars;
            info.trackNames = scored.trackNames;
        }

        return info;
    }

    EntryInfo describeScore (const GrooveScore& groove)
    {
        EntryInfo info;
        info.isKit = false;
        info.name = groove.name;
        info.style = groove.style;
        info.nativeBpm = groove.bpm;
        info.bars = groove.bars;
        info.trackNames[0] = groove.mixName;

        for (size_t p = 0; p < groove.parts.size() && p + 1 < info.trackNames.size(); ++p)
            info.trackNames[p + 1] = groove.parts[p].trackName;

        info.trackNames[numTracks - 1] = groove.oneShotName;
        return info;
    }
}
