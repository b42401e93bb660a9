// The application icons of the Windows build (packaging/windows/), drawn in
// the panel's materials: a graphite tile like the left tray, a drum seen
// from above with a walnut shell like the end cheeks and a brushed silver
// head like the right plate, chrome tension lugs, and a lit red LED bar as on
// the panel's LED keys.
//
// They are not editor pictures: main.cpp writes them only for --icons, so
// the output of "make_pictures OUTDIR" stays the 19 skin pictures.
//
// Each size is drawn for itself rather than scaled down from the large one:
// at 32 x 32 the lugs and the brushing would only blur, so the small icon
// keeps just the tile, the shell, the head and the LED.
#include "icons.h"

#include <string>

namespace pictures {
namespace {

std::uint64_t seedOf(const Canvas& cv, const char* part) {
    return hashString(std::string("icon") + std::to_string(cv.width()) + "/" + part);
}

void drawIcon(Canvas& cv) {
    const double s = cv.width();          // the icon is square
    const bool detailed = s >= 64.0;
    const Box all{0.0, 0.0, s, s};
    const double c = s * 0.5;

    // ---- graphite tile ----------------------------------------------------
    const Box tile = all.inset(s * 0.035);
    const double tileRadius = s * 0.19;
    const auto tileSdf = [&](double x, double y) { return sdRoundBox(x, y, tile, tileRadius); };
    fillSdf(cv, all, [&](double x, double y) { return sdRoundBox(x, y, tile.moved(0.0, s * 0.012), tileRadius); },
            hex(0x000000, 0.5), s * 0.02);
    const std::uint64_t traySeed = seedOf(cv, "tray");
    cv.fill(all, [&](double x, double y) { return coverage(tileSdf(x, y)); },
            [&](double x, double y) {
                const Colour base = mix(hex(0x3a3e44), palette::graphiteBottom, clamp01((y - tile.y0) / tile.height()));
                return detailed ? brighter(base, grain(x, y, traySeed) * 0.012) : base;
            });
    innerEdge(cv, all, tileSdf, 0.0, s * 0.008, 0.0, hex(0xffffff, 0.22));
    innerEdge(cv, all, tileSdf, 0.0, -s * 0.01, s * 0.006, hex(0x000000, 0.35));

    // ---- drum: walnut shell ----------------------------------------------------
    const double cy = c + s * 0.03;        // leaves room for the LED above
    const double shellR = s * 0.335, headR = s * 0.27;
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, c, cy + s * 0.02, shellR); },
            hex(0x000000, 0.6), s * 0.03);
    const std::uint64_t woodSeed = seedOf(cv, "walnut");
    cv.fill(all, [&](double x, double y) { return coverage(sdCircle(x, y, c, cy, shellR)); },
            [&](double x, double y) {
                // Grain runs round the shell, like the cheeks' grain runs along them.
                const double a = arcTangent2(y - cy, x - c);
                const double r = length(x - c, y - cy);
                const double warp = valueNoise(a * 3.0, r * 0.08, woodSeed) * 2.0;
                const double lines = detailed ? 0.5 + 0.5 * sine(a * 14.0 + warp * 2.2) : 0.5;
                const Colour wood = mix(hex(0x2e1c11), hex(0x5e3b24), lines * 0.7 + 0.15);
                // Lit from the upper left.
                const double light = clamp01(0.5 - 0.5 * (x - c + y - cy) / (shellR * 1.4));
                return brighter(wood, (light - 0.5) * 0.25);
            });
    innerEdge(cv, all, [&](double x, double y) { return sdCircle(x, y, c, cy, shellR); }, 0.0, s * 0.008, 0.0,
              hex(0xffe0c0, 0.18));

    // ---- brushed silver head ------------------------------------------------------
    const auto head = [&](double x, double y) { return sdCircle(x, y, c, cy, headR); };
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, c, cy, headR + s * 0.012); },
            hex(0x08090a, 0.85));
    const std::uint64_t silverSeed = seedOf(cv, "silver");
    cv.fill(all, [&](double x, double y) { return coverage(head(x, y)); },
            [&](double x, double y) {
                const Colour base = mix(palette::silverTop, palette::silverBottom, clamp01((y - (cy - headR)) / (2.0 * headR)));
                if (!detailed) return base;
                // Brushed in circles, as the plate is brushed in lines.
                const double r = length(x - c, y - cy);
                const double streak = valueNoise(r * 0.9, 2.0, silverSeed) * 0.6 +
                                      valueNoise(r * 2.3, 5.0, silverSeed + 1) * 0.4;
                return brighter(base, streak * 0.03 + grain(x, y, silverSeed + 2) * 0.008);
            });
    innerEdge(cv, all, head, 0.0, -s * 0.01, s * 0.008, hex(0x000000, 0.3));
    innerEdge(cv, all, head, 0.0, s * 0.006, 0.0, hex(0xffffff, 0.5));
    // Worn patch where the stick lands: a little darker and warmer.
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, c + s * 0.03, cy + s * 0.03, headR * 0.3); },
            hex(0x8d8a80, 0.35), headR * 0.25);

    // ---- chrome tension lugs ----------------------------------------------------------
    if (detailed) {
        const double lugR = (shellR + headR) * 0.5 + s * 0.006, boltR = s * 0.024;
        for (int i = 0; i < 8; ++i) {
            const double a = kPi * (i + 0.5) / 4.0;
            const double bx = c + cosine(a) * lugR, by = cy + sine(a) * lugR;
            fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, bx, by + s * 0.006, boltR); },
                    hex(0x000000, 0.5), s * 0.006);
            cv.fill(all, [&](double x, double y) { return coverage(sdCircle(x, y, bx, by, boltR)); },
                    [&](double x, double y) {
                        const double t = clamp01(length(x - (bx - boltR * 0.4), y - (by - boltR * 0.45)) / (boltR * 1.6));
                        return mix(hex(0xe3e6ea), hex(0x5a5e64), t);
                    });
        }
    }

    // ---- red LED bar, lit ------------------------------------------------------------------
    const double ledW = s * (detailed ? 0.2 : 0.28), ledH = s * (detailed ? 0.045 : 0.09);
    const Box lens{c - ledW * 0.5, tile.y0 + s * 0.045, c + ledW * 0.5, tile.y0 + s * 0.045 + ledH};
    const auto lensSdf = [&](double x, double y) { return sdRoundBox(x, y, lens, ledH * 0.4); };
    fillSdf(cv, all, lensSdf, withAlpha(palette::ledRed, 0.3), s * 0.04);
    fillSdf(cv, all, [&](double x, double y) { return sdRoundBox(x, y, lens.inset(-s * 0.006), ledH * 0.5); },
            hex(0x08090a, 0.9));
    cv.fill(all, [&](double x, double y) { return coverage(lensSdf(x, y)); },
            [&](double x, double y) {
                const double t = clamp01(1.0 - length((x - lens.cx()) / (ledW * 0.55), (y - lens.cy()) / (ledH * 0.9)));
                return mix(hex(0xe42a12), hex(0xffc4a8), t * t);
            });
}

const std::vector<PictureRecipe> kIcons = {
    {"icon256", 256, 256, drawIcon},
    {"icon32", 32, 32, drawIcon},
};

} // namespace

const std::vector<PictureRecipe>& applicationIcons() { return kIcons; }

} // namespace pictures
