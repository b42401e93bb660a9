#include "catalog.h"

#include "instruments.h"
#include "mastering.h"
#include "synth.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>

namespace snd {

namespace {

// How a one-shot is made and placed.
struct Recipe {
    const char* name;
    std::function<Buf(const Ctx&)> synth;
    double pan;     // stereo position (stereo files)
    double roomDb;  // room level offset from the default
    double trimDb;  // loudness trim (by ear: e.g. bright sounds read louder)
    double fadeMs;  // end fade, 0 = default
    const char* what;
    // Stereo image (stereo files): the level of the decorrelated high band
    // added to the sides, and where that band starts. Metal and shakers are
    // wide; drums keep their body in the centre.
    double width = 0.2;
    double widthFrom = 1500;
    // Hats, cymbals and shakers: a close pair hears them wide (the check
    // holds them to the correlation of real recordings of them).
    bool wide = false;
};

// Hats, cymbals and shakers are recorded with a close stereo pair and bring
// most of their wide image with them; a little more decorrelated high band
// makes up for the pair being summed to mid and side and re-panned here;
// shakers and the clashed plates, recorded narrower, get more.
constexpr double kRecordedWide = 0.2;
constexpr double kRecordedShaker = 0.5;
// The drumline's cymbals were recorded in mono: their whole image comes
// from the decorrelated band.
constexpr double kMonoCymbal = 0.75;

// The bateria's drums recorded at three dynamics, two takes each: the file
// <base>.wav is the hard stroke's first take, <base>_<p|m|f><n>.wav the
// others. Every one has the base's format (the further ones the plain
// layout) and its loudness: the player's velocity makes soft strokes quiet,
// the files differ in colour.
struct Layered {
    const char* base;
    std::function<Buf(const Ctx&, Dyn, int)> make;
    double pan;
    const char* what;
    int channels;
    uint32_t frames;
    Layout layout;
    uint32_t extraBytes;
    double fadeMs = 0;
    double width = 0.2;
    double widthFrom = 1500;
    bool wide = false;
};

const std::vector<Layered>& layered() {
    using C = const Ctx&;
    static const std::vector<Layered> l = {
        {"caixa", [](C c, Dyn d, int t) { return drumlineCaixa(c, d, t); }, -0.15,
         "Caixa, samba snare drum, single stroke", 2, 13230, Layout::Plain, 0},
        {"cmar", [](C c, Dyn d, int t) { return drumlineSurdo(c, SurdoDrum::First, true, d, t); }, 0,
         "Surdo de marcacao, muted stroke", 1, 13230, Layout::Plain, 0},
        {"prato", [](C c, Dyn d, int t) { return drumlinePrato(c, d, t); }, -0.2, "Prato, clashed hand cymbals", 2,
         110250, Layout::Plain, 0, 450, kMonoCymbal, 400, true},
        {"repique", [](C c, Dyn d, int t) { return drumlineRepique(c, d, t); }, 0.2, "Repique, rim stroke", 2, 17614,
         Layout::IXml, 1682},
        {"surdo", [](C c, Dyn d, int t) { return drumlineSurdo(c, SurdoDrum::First, false, d, t); }, 0,
         "Surdo de primeira, open stroke", 1, 57330, Layout::Plain, 0},
        {"surdo3", [](C c, Dyn d, int t) { return drumlineSurdo(c, SurdoDrum::Third, false, d, t); }, 0.15,
         "Surdo de terceira, the highest surdo, open stroke", 2, 39690, Layout::Plain, 0},
        {"surdo3m", [](C c, Dyn d, int t) { return drumlineSurdo(c, SurdoDrum::Third, true, d, t); }, 0.15,
         "Surdo de terceira, muted stroke", 2, 11025, Layout::Plain, 0},
        {"surdob", [](C c, Dyn d, int t) { return drumlineSurdo(c, SurdoDrum::Second, false, d, t); }, 0.05,
         "Surdo de segunda, a tone higher, open stroke", 2, 48510, Layout::IXml, 1682},
        {"surdobm", [](C c, Dyn d, int t) { return drumlineSurdo(c, SurdoDrum::Second, true, d, t); }, 0.05,
         "Surdo de segunda, muted stroke", 2, 13230, Layout::Plain, 0},
    };
    return l;
}

// The further strokes of a layered sound, by file-name suffix.
struct Further {
    const char* suffix;
    Dyn dyn;
    int take;
    const char* what;
};
const Further kFurther[] = {
    {"_p1", Dyn::Soft, 1, ", soft stroke"},   {"_p2", Dyn::Soft, 2, ", soft stroke, second take"},
    {"_m1", Dyn::Medium, 1, ", medium stroke"}, {"_m2", Dyn::Medium, 2, ", medium stroke, second take"},
    {"_f2", Dyn::Hard, 2, ", second take"},
};

// The same recipe struck at another velocity: the further dynamics of a
// one-shot (<name>_p1, _m1 ...). Loudness is matched afterwards like every
// file's, so a layer differs from the default in colour only; the take
// number makes its own seed, so two takes are two strokes, not one copy.
Ctx struck(const Ctx& c, double vel) {
    Ctx s = c;
    s.vel = vel;
    return s;
}
constexpr double kMedium = 0.65;  // the loop sets' plain and soft strokes (0.5-0.7)
constexpr double kSoft = 0.35;    // ghost strokes (~0.3)
// The hard tamborim's crack reaches the peak ceiling before the loudness
// target and ends up 3 dB under it; its softer strokes, with less crack,
// would not, and are trimmed to stand level with it.
constexpr double kTamborimLayerTrim = -3.0;

const std::vector<Recipe>& recipes() {
    using C = const Ctx&;
    static const std::vector<Recipe> r = [] {
        std::vector<Recipe> v = {
        // Agogo pairs: 1/2 a fourth apart, capo/fun a fourth apart, ixe/mar a fifth.
        {"agocapo", [](C c) { return agogo(c, 1400, 0.5, 1.0); }, -0.3, 0, 0, 0, "Agogo, capoeira high bell, open ring", 0.35, 2000},
        {"agofun", [](C c) { return agogo(c, 1050, 0.45, 0.9); }, -0.3, 0, 0, 0, "Agogo, low bell, open ring", 0.35, 2000},
        {"agogo1", [](C c) { return agogo(c, 1500, 0.3, 1.0); }, -0.25, 0, 0, 0, "Agogo, high bell", 0.35, 2000},
        {"agogo1_f2", [](C c) { return agogo(c, 1500, 0.3, 1.0); }, -0.25, 0, 0, 0, "Agogo, high bell, second hard stroke", 0.35, 2000},
        {"agogo1_m1", [](C c) { return agogo(struck(c, kMedium), 1500, 0.3, 1.0); }, -0.25, 0, 0, 0, "Agogo, high bell, medium stroke", 0.35, 2000},
        {"agogo1_m2", [](C c) { return agogo(struck(c, kMedium), 1500, 0.3, 1.0); }, -0.25, 0, 0, 0, "Agogo, high bell, second medium stroke", 0.35, 2000},
        {"agogo1_p1", [](C c) { return agogo(struck(c, kSoft), 1500, 0.3, 1.0); }, -0.25, 0, 0, 0, "Agogo, high bell, soft stroke", 0.35, 2000},
        {"agogo1_p2", [](C c) { return agogo(struck(c, kSoft), 1500, 0.3, 1.0); }, -0.25, 0, 0, 0, "Agogo, high bell, second soft stroke", 0.35, 2000},
        {"agogo2", [](C c) { return agogo(c, 1125, 0.32, 1.0); }, -0.25, 0, 0, 0, "Agogo, low bell, a fourth below the high one", 0.35, 2000},
        {"agogo2_f2", [](C c) { return agogo(c, 1125, 0.32, 1.0); }, -0.25, 0, 0, 0, "Agogo, low bell, second hard stroke", 0.35, 2000},
        {"agogo2_m1", [](C c) { return agogo(struck(c, kMedium), 1125, 0.32, 1.0); }, -0.25, 0, 0, 0, "Agogo, low bell, medium stroke", 0.35, 2000},
        {"agogo2_m2", [](C c) { return agogo(struck(c, kMedium), 1125, 0.32, 1.0); }, -0.25, 0, 0, 0, "Agogo, low bell, second medium stroke", 0.35, 2000},
        {"agogo2_p1", [](C c) { return agogo(struck(c, kSoft), 1125, 0.32, 1.0); }, -0.25, 0, 0, 0, "Agogo, low bell, soft stroke", 0.35, 2000},
        {"agogo2_p2", [](C c) { return agogo(struck(c, kSoft), 1125, 0.32, 1.0); }, -0.25, 0, 0, 0, "Agogo, low bell, second soft stroke", 0.35, 2000},
        {"agoixe", [](C c) { return agogo(c, 1330, 0.4, 0.6); }, -0.2, 0, 0, 0, "Agogo for ijexa, high bell, soft stroke", 0.35, 2000},
        {"agomar", [](C c) { return agogo(c, 890, 0.2, 1.0); }, -0.2, 0, 0, 0, "Agogo, low bell, short dampened stroke", 0.35, 2000},
        {"aguidavi1", [](C c) { return aguidavi(c, 1); }, 0.15, 0, 0, 0, "Aguidavi stick on atabaque, open stroke"},
        {"aguidavi2", [](C c) { return aguidavi(c, 2); }, 0.2, 0, 0, 0, "Aguidavi stick on small atabaque, pressed stroke"},
        {"alfaia", [](C c) { return alfaia(c); }, 0, 0, 0, 0, "Alfaia, rope-tuned maracatu bass drum"},
        {"apito", [](C c) { return apito(c, 1); }, 0.1, 0, -1, 0, "Apito, samba whistle, short trilled blast"},
        {"apito2", [](C c) { return apito(c, 2); }, 0.1, 0, -1, 0, "Apito, two-tone whistle, long trilled blast"},
        {"atabaq", [](C c) { return atabaque(c, Atabaque::Rum); }, -0.1, 0, 0, 0, "Atabaque, open hand stroke"},
        {"bacalh", [](C c) { return bacalhau(c); }, 0.1, 0, 0, 0, "Bacalhau, the zabumba's thin rod on its bottom head"},
        {"bdixexa", [](C c) { return bassDrum(c, 47, true); }, 0, 0, 0, 0, "Bass drum for ijexa, felt beater"},
        {"bdrum", [](C c) { return bassDrum(c, 54, false); }, 0, 0, 0, 0, "Bass drum, hard beater"},
        {"berimbau1", [](C c) { return berimbau(c, BerimbauStroke::Open); }, -0.2, 0, 0, 0, "Berimbau, open wire, low tone"},
        {"berimbau2", [](C c) { return berimbau(c, BerimbauStroke::Coin); }, -0.2, 0, 0, 0, "Berimbau, coin pressed on the wire, a tone higher"},
        {"berimbauchi", [](C c) { return berimbau(c, BerimbauStroke::Chi); }, -0.2, 0, 0, 0, "Berimbau, coin laid on the wire, buzzing chi"},
        {"bongoh", [](C c) { return bongo(c, 640, Stroke::Open); }, 0.2, 0, 0, 0, "Bongo, high drum (macho), open tone"},
        {"bongohi", [](C c) { return bongo(c, 680, Stroke::Slap); }, 0.2, 0, 0, 0, "Bongo, high drum, fingertip slap"},
        {"bongol", [](C c) { return bongo(c, 400, Stroke::Open); }, 0.1, 0, 0, 0, "Bongo, low drum (hembra), open tone"},
                {"brush", [](C c) { return brush(c); }, -0.1, 0, 0, 0, "Brush on the snare drum, soft tap with a short sweep"},
        {"cajon2", [](C c) { return cajon(c, Stroke::Open); }, 0, 0, 0, 0, "Cajon, bass stroke"},
        {"cajon3", [](C c) { return cajon(c, Stroke::Slap); }, 0, 0, 0, 0, "Cajon, slap with snare buzz"},
                {"campana", [](C c) { return campana(c); }, -0.2, 0, 0, 0, "Campana, the bongo player's large hand bell, struck on the mouth", 0.35, 2000},
{"casc", [](C c) { return cascara(c); }, 0.25, 0, 0, 0, "Cascara, stick on the timbale shell"},
        {"castan", [](C c) { return castanets(c); }, 0.2, 0, 0, 0, "Castanets"},
        {"choc", [](C c) { return chocalho(c); }, 0.3, 0, 0, 0, "Chocalho, frame shaker with metal jingles", kRecordedShaker, 1500, true},
        {"clap2", [](C c) { return claps(c, false); }, -0.1, 0, 0, 0, "Hand clap, one player"},
        {"claps", [](C c) { return claps(c, true); }, 0, 0, 0, 0, "Hand claps, group"},
        {"clave", [](C c) { return clave(c); }, 0.3, 0, 0, 0, "Claves"},
        {"congac", [](C c) { return conga(c, Stroke::Slap); }, 0.15, 0, 0, 0, "Conga, closed slap"},
        {"congao", [](C c) { return conga(c, Stroke::Open); }, 0.15, 0, 0, 0, "Conga, open tone"},
        {"cowguiro", [](C c) { return cowGuiro(c); }, -0.2, 0, 0, 0, "Cowbell guiro, scraped bell", 0.5, 1500},
        {"crash", [](C c) { return crash(c); }, 0, 0, 0, 250, "Crash cymbal"},
        {"cuica1", [](C c) { return cuica(c, 1); }, 0, 0, 0, 0, "Cuica, high squeak gliding up"},
        {"cuica2", [](C c) { return cuica(c, 2); }, 0, 0, 0, 0, "Cuica, low whoop up and down"},
        {"guiro", [](C c) { return guiro(c); }, 0.25, 0, 0, 0, "Guiro, long scrape", 0.5, 1500},
        {"hh", [](C c) { return hihat(c, HatKind::Closed); }, 0.25, 0, -1, 0, "Hi-hat, closed", kRecordedWide, 500, true},
        {"hhbaiao", [](C c) { return hihat(c, HatKind::OpenClose); }, 0.25, 0, -1, 0, "Hi-hat for baiao, opened then closed with the foot", kRecordedWide, 500, true},
        {"hhhigh", [](C c) { return hihat(c, HatKind::High); }, 0.25, 0, -1, 0, "Hi-hat, small and high, closed", kRecordedWide, 500, true},
        {"hhixexa", [](C c) { return hihat(c, HatKind::Loose); }, 0.25, 0, -1, 0, "Hi-hat for ijexa, loose", kRecordedWide, 500, true},
                {"le", [](C c) { return atabaque(c, Atabaque::Le); }, 0.2, 0, 0, 0, "Atabaque le, the smallest drum, open hand stroke"},
{"madeira", [](C c) { return woodblock(c); }, 0.25, 0, 0, 0, "Madeira, slit woodblock"},
                {"maraca", [](C c) { return maraca(c); }, 0.3, 0, 0, 0, "Maracas, one short shake", kRecordedShaker, 1500, true},
{"openh", [](C c) { return hihat(c, HatKind::Open); }, 0.25, 0, -1, 0, "Hi-hat, open", kRecordedWide, 500, true},
        {"pancap", [](C c) { return pandeiro(c, PandStroke::Capoeira); }, -0.15, 0, 0, 0, "Pandeiro for capoeira, open stroke", 0.45, 2500},
        {"pandeiro1", [](C c) { return pandeiro(c, PandStroke::Tip); }, 0, 0, 0, 0, "Pandeiro, fingertip stroke, jingles"},
        {"pandeiro2", [](C c) { return pandeiro(c, PandStroke::ThumbMono); }, 0, 0, 0, 0, "Pandeiro, open thumb stroke"},
        {"panhi", [](C c) { return pandeiro(c, PandStroke::Slap); }, -0.15, 0, 0, 0, "Pandeiro, slap (tapa)", 0.45, 2500},
        {"panlow", [](C c) { return pandeiro(c, PandStroke::Thumb); }, -0.15, 0, 0, 0, "Pandeiro, low open thumb stroke", 0.45, 2500},
        {"panlow2", [](C c) { return pandeiro(c, PandStroke::Press); }, -0.15, 0, 0, 0, "Pandeiro, low stroke bent up by a pressing finger", 0.45, 2500},
        {"reco", [](C c) { return recoReco(c); }, 0.25, 0, 0, 0, "Reco-reco, metal springs scraped", 0.5, 1500},
                {"rumpi", [](C c) { return atabaque(c, Atabaque::Rumpi); }, 0.05, 0, 0, 0, "Atabaque rumpi, the middle drum, open hand stroke"},
        {"shaker", [](C c) { return shaker(c); }, 0, 0, 0, 0, "Shaker (ganza), forward stroke"},
        {"snare", [](C c) { return snare(c, false); }, -0.1, 0, 0, 0, "Snare drum"},
{"tamborim", [](C c) { return tamborim(c); }, 0, 0, 0, 0, "Tamborim, stick stroke"},
        {"tamborim_f2", [](C c) { return tamborim(c); }, 0, 0, 0, 0, "Tamborim, second hard stick stroke"},
        {"tamborim_m1", [](C c) { return tamborim(struck(c, kMedium)); }, 0, 0, kTamborimLayerTrim, 0, "Tamborim, medium stick stroke"},
        {"tamborim_m2", [](C c) { return tamborim(struck(c, kMedium)); }, 0, 0, kTamborimLayerTrim, 0, "Tamborim, second medium stick stroke"},
        {"tamborim_p1", [](C c) { return tamborim(struck(c, kSoft)); }, 0, 0, kTamborimLayerTrim, 0, "Tamborim, soft stick stroke"},
        {"tamborim_p2", [](C c) { return tamborim(struck(c, kSoft)); }, 0, 0, kTamborimLayerTrim, 0, "Tamborim, second soft stick stroke"},
        {"timbal", [](C c) { return timbal(c, Stroke::Open); }, 0, 0, 0, 0, "Timbal (timbau), open hand stroke"},
        {"triloop", [](C c) { return triangleFigure(c); }, 0.3, 0, 0, 0, "Triangle figure at 103 BPM", 0.35, 2000},
                {"triang", [](C c) { return triangle(c, true); }, 0.3, 0, 0, 0, "Triangle, open stroke left to ring", 0.35, 2000},
        {"trimut", [](C c) { return triangle(c, false); }, 0.3, 0, 0, 0, "Triangle, muted stroke", 0.35, 2000},
{"zab1", [](C c) { return shekere(c); }, 0.25, 0, 0, 0, "Xequere, beaded gourd shaken back and forth", kRecordedShaker, 1500, true},
        {"zab2", [](C c) { return caxixi(c); }, 0.3, 0, 0, 0, "Caxixi, basket rattle, single stroke", kRecordedShaker, 1500, true},
        {"caloop", [](C c) { return drumlineCaixaFigure(c); }, -0.15, 0, 0, 0, "Caixa pick-up figure at 103 BPM"},
        {"pratoc", [](C c) { return drumlinePratoChoked(c); }, -0.2, 0, 0, 0,
         "Prato, clashed hand cymbals choked against the chest", kMonoCymbal, 400, true},
        {"sdsamba", [](C c) { return drumlineRimshot(c); }, -0.1, 0, 0, 0, "Samba snare, rimshot"},
        };
        // The recipes point at these names and descriptions; a deque never
        // moves what it holds.
        static std::deque<std::string> names;
        static std::deque<std::string> whats;
        for (const Layered& l : layered()) {
            v.push_back({l.base, [&l](C c) { return l.make(c, Dyn::Hard, 1); }, l.pan, 0, 0, l.fadeMs, l.what, l.width,
                         l.widthFrom, l.wide});
            for (const Further& f : kFurther) {
                names.push_back(std::string(l.base) + f.suffix);
                whats.push_back(std::string(l.what) + f.what);
                const Dyn dyn = f.dyn;
                const int take = f.take;
                v.push_back({names.back().c_str(), [&l, dyn, take](C c) { return l.make(c, dyn, take); }, l.pan, 0, 0,
                             l.fadeMs, whats.back().c_str(), l.width, l.widthFrom, l.wide});
            }
        }
        return v;
    }();
    return r;
}

const Recipe* findRecipe(const std::string& name) {
    for (const Recipe& r : recipes())
        if (name == r.name) return &r;
    return nullptr;
}

SoundEntry entry(const char* name, uint32_t bytes, int ch, int rate, uint32_t frames, Layout lay, uint32_t extra) {
    SoundEntry s;
    s.name = name;
    s.bytes = bytes;
    s.fmt.channels = ch;
    s.fmt.rate = rate;
    s.fmt.frames = frames;
    s.fmt.layout = lay;
    s.fmt.extraBytes = extra;
    s.loop = s.name.rfind("muz4", 0) == 0;
    if (s.loop) {
        s.what = "Muzenza 103 samba-reggae loop, 8 beats at 103 BPM";
    } else if (const Recipe* r = findRecipe(name)) {
        s.what = r->what;
        s.wide = r->wide;
    }
    return s;
}

// Size of a file: RIFF header, fmt, data, and the extra chunk of its layout.
uint32_t wavBytes(int channels, uint32_t frames, Layout layout, uint32_t extra) {
    const uint32_t data = frames * static_cast<uint32_t>(channels) * 2;
    const uint32_t base = 12 + 24 + 8 + data;
    return layout == Layout::Plain ? base : base + 8 + extra;
}

}  // namespace

const std::vector<SoundEntry>& soundTable() {
    static const std::vector<SoundEntry> t = [] {
        std::vector<SoundEntry> v = {
        entry("agocapo", 88020, 2, 44100, 21994, Layout::Plain, 0),
        entry("agofun", 71916, 2, 44100, 17968, Layout::Plain, 0),
        entry("agogo1", 36080, 2, 44100, 9009, Layout::Plain, 0),
        entry("agogo1_f2", 36080, 2, 44100, 9009, Layout::Plain, 0),
        entry("agogo1_m1", 36080, 2, 44100, 9009, Layout::Plain, 0),
        entry("agogo1_m2", 36080, 2, 44100, 9009, Layout::Plain, 0),
        entry("agogo1_p1", 36080, 2, 44100, 9009, Layout::Plain, 0),
        entry("agogo1_p2", 36080, 2, 44100, 9009, Layout::Plain, 0),
        entry("agogo2", 39188, 2, 44100, 9786, Layout::Plain, 0),
        entry("agogo2_f2", 39188, 2, 44100, 9786, Layout::Plain, 0),
        entry("agogo2_m1", 39188, 2, 44100, 9786, Layout::Plain, 0),
        entry("agogo2_m2", 39188, 2, 44100, 9786, Layout::Plain, 0),
        entry("agogo2_p1", 39188, 2, 44100, 9786, Layout::Plain, 0),
        entry("agogo2_p2", 39188, 2, 44100, 9786, Layout::Plain, 0),
        entry("agoixe", 43248, 2, 44100, 10801, Layout::Plain, 0),
        entry("agomar", 35008, 2, 44100, 8741, Layout::Plain, 0),
        entry("aguidavi1", 27608, 2, 44100, 6891, Layout::Plain, 0),
        entry("aguidavi2", 29392, 2, 44100, 7337, Layout::Plain, 0),
        entry("alfaia", 55888, 1, 44100, 27922, Layout::Plain, 0),
        entry("apito", 28640, 2, 44100, 7149, Layout::Plain, 0),
        entry("apito2", 86116, 2, 44100, 21518, Layout::Plain, 0),
        entry("atabaq", 64932, 2, 44100, 16222, Layout::Plain, 0),
        entry("bacalh", 44144, 2, 44100, 11025, Layout::Plain, 0),
        entry("bdixexa", 99272, 2, 44100, 24807, Layout::Plain, 0),
        entry("bdrum", 40934, 1, 44100, 20445, Layout::Plain, 0),
        entry("berimbau1", 141164, 2, 44100, 35280, Layout::Plain, 0),
        entry("berimbau2", 105884, 2, 44100, 26460, Layout::Plain, 0),
        entry("berimbauchi", 35324, 2, 44100, 8820, Layout::Plain, 0),
        entry("bongoh", 28588, 2, 44100, 7136, Layout::Plain, 0),
        entry("bongohi", 29820, 2, 44100, 7444, Layout::Plain, 0),
        entry("bongol", 33120, 2, 44100, 8269, Layout::Plain, 0),
                entry("brush", 52964, 2, 44100, 13230, Layout::Plain, 0),
        entry("cajon2", 37036, 2, 44100, 9248, Layout::Plain, 0),
        entry("cajon3", 36140, 2, 44100, 9024, Layout::Plain, 0),
                entry("campana", 70604, 2, 44100, 17640, Layout::Plain, 0),
entry("casc", 54892, 2, 44100, 13703, Layout::Junk, 28),
        entry("castan", 33252, 2, 44100, 8293, Layout::Junk, 28),
        entry("choc", 30036, 2, 44100, 7498, Layout::Plain, 0),
        entry("clap2", 42500, 2, 44100, 10614, Layout::Plain, 0),
        entry("claps", 60196, 2, 44100, 15038, Layout::Plain, 0),
        entry("clave", 21720, 2, 44100, 5410, Layout::Junk, 28),
        entry("congac", 23674, 2, 44100, 5512, Layout::IXml, 1574),
        entry("congao", 45726, 2, 44100, 11025, Layout::IXml, 1574),
        entry("cowguiro", 92924, 2, 44100, 23211, Layout::Junk, 28),
        entry("crash", 306092, 1, 48000, 153024, Layout::Plain, 0),
        entry("cuica1", 28780, 1, 44100, 14368, Layout::Plain, 0),
        entry("cuica2", 43198, 1, 44100, 21577, Layout::Plain, 0),
        entry("guiro", 58700, 2, 44100, 14655, Layout::Junk, 28),
        entry("hh", 18140, 2, 44100, 4524, Layout::Plain, 0),
        entry("hhbaiao", 62480, 2, 44100, 15609, Layout::Plain, 0),
        entry("hhhigh", 22096, 2, 44100, 5513, Layout::Plain, 0),
        entry("hhixexa", 38336, 2, 44100, 9573, Layout::Plain, 0),
                entry("le", 61784, 2, 44100, 15435, Layout::Plain, 0),
entry("madeira", 58300, 2, 44100, 14564, Layout::Plain, 0),
                entry("maraca", 28268, 2, 44100, 7056, Layout::Plain, 0),
entry("muz4bac", 822140, 2, 44100, 205515, Layout::Junk, 28),
        entry("muz4caixa", 822140, 2, 44100, 205515, Layout::Junk, 28),
        entry("muz4full", 822140, 2, 44100, 205515, Layout::Junk, 28),
        entry("muz4hh", 822140, 2, 44100, 205515, Layout::Junk, 28),
        entry("muz4rep", 822140, 2, 44100, 205515, Layout::Junk, 28),
        entry("muz4surdo", 822140, 2, 44100, 205515, Layout::Junk, 28),
        entry("muz4timb", 822140, 2, 44100, 205515, Layout::Junk, 28),
        entry("openh", 40214, 2, 44100, 9647, Layout::IXml, 1574),
        entry("pancap", 47592, 2, 44100, 11887, Layout::Plain, 0),
        entry("pandeiro1", 16024, 1, 44100, 7990, Layout::Plain, 0),
        entry("pandeiro2", 23932, 1, 44100, 11944, Layout::Plain, 0),
        entry("panhi", 36376, 2, 44100, 8689, Layout::IXml, 1568),
        entry("panlow", 44180, 2, 44100, 11025, Layout::Junk, 28),
        entry("panlow2", 51398, 2, 44100, 12416, Layout::IXml, 1682),
        entry("reco", 54094, 2, 44100, 13090, Layout::IXml, 1682),
                entry("rumpi", 70604, 2, 44100, 17640, Layout::Plain, 0),
        entry("shaker", 20538, 1, 44100, 10247, Layout::Plain, 0),
        entry("snare", 54694, 2, 44100, 13240, Layout::IXml, 1682),
entry("tamborim", 19562, 1, 44100, 9759, Layout::Plain, 0),
        entry("tamborim_f2", 19562, 1, 44100, 9759, Layout::Plain, 0),
        entry("tamborim_m1", 19562, 1, 44100, 9759, Layout::Plain, 0),
        entry("tamborim_m2", 19562, 1, 44100, 9759, Layout::Plain, 0),
        entry("tamborim_p1", 19562, 1, 44100, 9759, Layout::Plain, 0),
        entry("tamborim_p2", 19562, 1, 44100, 9759, Layout::Plain, 0),
        entry("timbal", 40546, 1, 44100, 20251, Layout::Plain, 0),
        entry("triloop", 128932, 2, 44100, 32222, Layout::Plain, 0),
                entry("triang", 264644, 2, 44100, 66150, Layout::Plain, 0),
        entry("trimut", 26504, 2, 44100, 6615, Layout::Plain, 0),
entry("zab1", 91632, 2, 44100, 22897, Layout::Plain, 0),
        entry("zab2", 45408, 2, 44100, 11341, Layout::Plain, 0),
        entry("caloop", 49552, 2, 44100, 12377, Layout::Plain, 0),
        entry("pratoc", wavBytes(2, 15435, Layout::Plain, 0), 2, 44100, 15435, Layout::Plain, 0),
        entry("sdsamba", 76136, 2, 44100, 19023, Layout::Plain, 0),
        };
        for (const Layered& l : layered()) {
            v.push_back(entry(l.base, wavBytes(l.channels, l.frames, l.layout, l.extraBytes), l.channels, 44100, l.frames,
                              l.layout, l.extraBytes));
            for (const Further& f : kFurther) {
                const std::string name = std::string(l.base) + f.suffix;
                v.push_back(entry(name.c_str(), wavBytes(l.channels, l.frames, Layout::Plain, 0), l.channels, 44100,
                                  l.frames, Layout::Plain, 0));
            }
        }
        std::sort(v.begin(), v.end(), [](const SoundEntry& a, const SoundEntry& b) { return a.name < b.name; });
        return v;
    }();
    return t;
}

std::vector<int16_t> renderOneShot(const SoundEntry& s, const Recordings& rec) {
    const Recipe* r = findRecipe(s.name);
    if (!r) throw std::runtime_error("no recipe for " + s.name);
    const double sr = s.fmt.rate;
    const size_t n = s.fmt.frames;
    Rng rng(hashString(s.name));
    Buf side(n, 0.0);
    const Ctx c{sr, n, 1.0, &rng, &rec, &side};
    Buf dry = r->synth(c);
    dry.resize(n, 0.0);
    side.resize(n, 0.0);
    removeDc(dry, sr);
    removeDc(side, sr);

    Room room;
    room.pan = r->pan;
    room.erDb += r->roomDb;
    room.lateDb += r->roomDb;
    room.seed = hashString(s.name + "/room");
    std::vector<Buf> ch;
    Buf l, rr;
    if (s.fmt.channels == 2) {
        renderRoom(dry, sr, room, l, rr);
        widen(l, rr, sr, r->width, r->widthFrom, hashString(s.name + "/image"));
        // A stereo recording brings its own image: its side goes on top.
        for (size_t i = 0; i < n; ++i) {
            l[i] += side[i];
            rr[i] -= side[i];
        }
        ch = {l, rr};
    } else {
        // Mono files stay drier: a mono sample is usually panned and mixed
        // into a room of its own.
        room.pan = 0;
        room.erDb -= 4;
        room.lateDb -= 4;
        renderRoom(dry, sr, room, l, rr);
        Buf m(n);
        for (size_t i = 0; i < n; ++i) m[i] = 0.5 * (l[i] + rr[i]);
        ch = {m};
    }

    // Fades: a few samples in (the first sample is silence, no step from
    // the sampler's zero), and out over the last 30 % (at most 90 ms) so
    // the file never ends on a click and a short file whose instrument is
    // still ringing dies away like it.
    const size_t inLen = 8;
    double fadeSec = r->fadeMs > 0 ? r->fadeMs * 0.001 : std::clamp(0.3 * n / sr, 0.005, 0.09);
    const size_t outLen = static_cast<size_t>(fadeSec * sr);
    Buf gainEnv(n, 1.0);
    fadeIn(gainEnv, inLen);
    fadeOut(gainEnv, outLen);
    for (Buf& b : ch)
        for (size_t i = 0; i < n; ++i) b[i] *= gainEnv[i];

    // Loudness match across the kit. Peaks above the ceiling are limited,
    // by 6 dB at most; a sound that would need more stays quieter instead.
    const double loud = loudnessDb(ch, sr);
    double g = dbToGain(kTargetLoudnessDb + r->trimDb - loud);
    double peak = 0.0;
    for (const Buf& b : ch) peak = std::max(peak, peakAbs(b));
    const double ceiling = dbToGain(kCeilingDb);
    g = std::min(g, ceiling * dbToGain(6.0) / peak);
    for (Buf& b : ch) scale(b, g);
    limitPeaks(ch, sr, ceiling);

    Rng dither(hashString(s.name + "/dither"));
    return toPcm16(ch, gainEnv, dither);
}

std::string ixmlFor(const SoundEntry& s, const std::vector<std::string>& sources) {
    bool generalMidi = false, drumline = false;
    for (const std::string& src : sources) (src.rfind("drumline ", 0) == 0 ? drumline : generalMidi) = true;
    std::string made = ". Synthesised by tools/sounds (no recording).";
    if (generalMidi && drumline)
        made = ". Made by tools/sounds with FluidR3 GM (MIT licence) and MuseScore Drumline (CC0) recordings.";
    else if (drumline)
        made = ". Made by tools/sounds with MuseScore Drumline recordings (CC0).";
    else if (generalMidi)
        made = ". Made by tools/sounds with FluidR3 GM recordings (MIT licence).";
    std::string x;
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<BWFXML>\n";
    x += "  <IXML_VERSION>1.61</IXML_VERSION>\n";
    x += "  <PROJECT>Ritmolux</PROJECT>\n";
    x += "  <SCENE>" + s.name + "</SCENE>\n";
    x += "  <TAKE>1</TAKE>\n";
    x += "  <NOTE>" + s.what + made + "</NOTE>\n";
    x += "  <SPEED>\n";
    x += "    <FILE_SAMPLE_RATE>" + std::to_string(s.fmt.rate) + "</FILE_SAMPLE_RATE>\n";
    x += "    <AUDIO_BIT_DEPTH>16</AUDIO_BIT_DEPTH>\n";
    x += "  </SPEED>\n";
    x += "  <TRACK_LIST>\n";
    x += "    <TRACK_COUNT>" + std::to_string(s.fmt.channels) + "</TRACK_COUNT>\n";
    for (int c = 1; c <= s.fmt.channels; ++c) {
        const char* label = s.fmt.channels == 1 ? "Mono" : (c == 1 ? "Left" : "Right");
        x += "    <TRACK>\n";
        x += "      <CHANNEL_INDEX>" + std::to_string(c) + "</CHANNEL_INDEX>\n";
        x += "      <INTERLEAVE_INDEX>" + std::to_string(c) + "</INTERLEAVE_INDEX>\n";
        x += "      <NAME>" + std::string(label) + "</NAME>\n";
        x += "    </TRACK>\n";
    }
    x += "  </TRACK_LIST>\n";
    x += "</BWFXML>\n";
    if (x.size() > s.fmt.extraBytes) throw std::runtime_error("iXML for " + s.name + " does not fit its chunk");
    // Trailing white space after the root element is well-formed XML; it
    // pads the chunk to the size the program expects.
    x.append(s.fmt.extraBytes - x.size(), ' ');
    return x;
}

}  // namespace snd
