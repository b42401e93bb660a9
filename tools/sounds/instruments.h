// Instrument recipes. Each returns a dry mono buffer of n frames; the catalog
// adds room, stereo image, loudness and the end fade. `vel` (0..1] scales not
// only the level but the brightness and the pitch glide, as a harder stroke
// does on a real instrument; the loops use it for accents and ghost notes.
#pragma once

#include "recordings.h"
#include "synth.h"

namespace snd {

struct Ctx {
    double sr;
    size_t n;
    double vel;
    Rng* rng;
    // The recordings some recipes layer in (required by those recipes).
    const Recordings* rec = nullptr;
    // Where a recipe puts the side (L-R)/2 of a stereo recording; the mono
    // result is the mid. Null: the caller keeps mid only.
    Buf* side = nullptr;
};

enum class Stroke { Open, Muted, Slap, Rim, Ghost };

// Membranes
// `ring`: 60 dB decay of the open stroke's fundamental, in seconds.
// `tomKey`: the recorded floor tom under it, 41 (low, 51 Hz) or 43 (high,
// 77 Hz).
Buf surdo(const Ctx& c, double f0, Stroke s, double ring = 1.05, int tomKey = 41);
Buf alfaia(const Ctx& c);
Buf bassDrum(const Ctx& c, double f0, bool felt);
Buf midDrum(const Ctx& c, double f0);  // bacurim: small surdo played with a stick
Buf repique(const Ctx& c, Stroke s);
Buf caixa(const Ctx& c, double f0, double wiresT60);
Buf snare(const Ctx& c, bool rimshot);
Buf brush(const Ctx& c);
Buf timbal(const Ctx& c, Stroke s);
Buf tamborim(const Ctx& c);
Buf conga(const Ctx& c, Stroke s);
Buf bongo(const Ctx& c, double f0, Stroke s);
Buf cajon(const Ctx& c, Stroke s);
// The candomblé trio, low to high.
enum class Atabaque { Rum, Rumpi, Le };
Buf atabaque(const Ctx& c, Atabaque drum);
Buf aguidavi(const Ctx& c, int which);
Buf bacalhau(const Ctx& c);  // the zabumba's rod on its bottom head

enum class PandStroke { Thumb, Tip, Slap, Press, Capoeira, ThumbMono };
Buf pandeiro(const Ctx& c, PandStroke s);

// Bells, wood, metal
Buf agogo(const Ctx& c, double f0, double t60, double strike);
Buf cowGuiro(const Ctx& c);
Buf clave(const Ctx& c);
Buf woodblock(const Ctx& c);
Buf castanets(const Ctx& c);
Buf cascara(const Ctx& c);
Buf campana(const Ctx& c);
Buf triangle(const Ctx& c, bool open);

enum class HatKind { Closed, High, Loose, Open, OpenClose, Accent, HalfOpen };
Buf hihat(const Ctx& c, HatKind k);
Buf crash(const Ctx& c);
Buf prato(const Ctx& c);

// Shakers and scrapers
Buf shaker(const Ctx& c);
Buf chocalho(const Ctx& c);
Buf shekere(const Ctx& c);
Buf caxixi(const Ctx& c);
Buf maraca(const Ctx& c);
Buf guiro(const Ctx& c);
Buf recoReco(const Ctx& c);

// Strings
enum class BerimbauStroke { Open, Coin, Chi };
Buf berimbau(const Ctx& c, BerimbauStroke s);

// Friction, wind, hands
Buf cuica(const Ctx& c, int which);
Buf apito(const Ctx& c, int which);
Buf claps(const Ctx& c, bool group);

// The bateria from the drumline bank's recordings (marching drums are the
// surdos', caixa's and repique's closest recorded relatives). Every stroke
// comes in three dynamics and two takes: a take is another recorded stroke
// (of the same drum, or of its neighbour in the set retuned to it), a softer
// dynamic the bank's softer stroke, darker and with a slower onset.
enum class Dyn { Soft, Medium, Hard };
enum class SurdoDrum { First, Second, Third };  // fundo 54 Hz, fundo 62 Hz, terceira 82 Hz
Buf drumlineSurdo(const Ctx& c, SurdoDrum drum, bool muted, Dyn d, int take);
Buf drumlineCaixa(const Ctx& c, Dyn d, int take);
Buf drumlineRepique(const Ctx& c, Dyn d, int take);
Buf drumlinePrato(const Ctx& c, Dyn d, int take);
Buf drumlinePratoChoked(const Ctx& c);
Buf drumlineRimshot(const Ctx& c);     // the samba snare's rimshot
Buf drumlineCaixaFigure(const Ctx& c);  // ta-ta-TA pick-up at 103 BPM

// Short figures (played in time at 103 BPM)
Buf triangleFigure(const Ctx& c);
Buf caixaFigure(const Ctx& c);

}  // namespace snd
