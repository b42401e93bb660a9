// The application icons, drawn in the panel's materials: a graphite tile
// like the left tray, a drum seen from above with a walnut shell like the end
// cheeks and a brushed silver head like the right plate, chrome tension lugs,
// and a lit red LED bar as on the panel's LED keys.
//
// Two sets: the Windows version resource (packaging/windows/) and the
// freedesktop "hicolor" theme of the Linux package (packaging/linux/icons/),
// which also gets a scalable SVG of the same design. They are not editor
// pictures: main.cpp writes them only for --icons and --hicolor, so the
// output of "make_pictures OUTDIR" stays the 19 skin pictures.
//
// Each size is drawn for itself rather than scaled down from the large one:
// below 64 px the lugs and the brushing would only blur, so the small icons
// keep just the tile, the shell, the head and the LED.
#include "icons.h"

#include <cstdio>
#include <string>

namespace pictures {
namespace {

// Where every part of the icon sits at edge length s; the raster painter
// and the SVG writer both read it, so the two cannot drift apart.
struct IconGeometry {
    explicit IconGeometry(double size) : s(size) {}

    const double s;
    const bool detailed = s >= 64.0;
    const Box all{0.0, 0.0, s, s};
    const double c = s * 0.5;

    const Box tile = all.inset(s * 0.035);
    const double tileRadius = s * 0.19;
    const double tileShadowDrop = s * 0.012, tileShadowBlur = s * 0.02;

    const double cy = c + s * 0.03;        // leaves room for the LED above
    const double shellR = s * 0.335, headR = s * 0.27;
    const double shellShadowDrop = s * 0.02, shellShadowBlur = s * 0.03;
    const double headRingR = headR + s * 0.012;
    const double patchX = c + s * 0.03, patchY = cy + s * 0.03, patchR = headR * 0.3;

    const double lugR = (shellR + headR) * 0.5 + s * 0.006, boltR = s * 0.024;
    double lugX(int i) const { return c + cosine(lugAngle(i)) * lugR; }
    double lugY(int i) const { return cy + sine(lugAngle(i)) * lugR; }
    static double lugAngle(int i) { return kPi * (i + 0.5) / 4.0; }

    const double ledW = s * (detailed ? 0.2 : 0.28), ledH = s * (detailed ? 0.045 : 0.09);
    const Box lens{c - ledW * 0.5, tile.y0 + s * 0.045, c + ledW * 0.5, tile.y0 + s * 0.045 + ledH};
    const double lensRadius = ledH * 0.4;
    const double bezelGrow = s * 0.006, glowBlur = s * 0.04;
};

// Colours shared by both renderings.
const Colour tileTop = hex(0x3a3e44);
const Colour walnutDark = hex(0x2e1c11), walnutLight = hex(0x5e3b24);
const Colour bezel = hex(0x08090a);
const Colour wornHead = hex(0x8d8a80);
const Colour chromeLight = hex(0xe3e6ea), chromeDark = hex(0x5a5e64);
const Colour ledDeep = hex(0xe42a12), ledHot = hex(0xffc4a8);

std::uint64_t seedOf(const Canvas& cv, const char* part) {
    return hashString(std::string("icon") + std::to_string(cv.width()) + "/" + part);
}

void drawIcon(Canvas& cv) {
    const IconGeometry g(cv.width());      // the icon is square
    const double s = g.s, c = g.c, cy = g.cy;
    const bool detailed = g.detailed;
    const Box all = g.all, tile = g.tile;

    // ---- graphite tile ----------------------------------------------------
    const auto tileSdf = [&](double x, double y) { return sdRoundBox(x, y, tile, g.tileRadius); };
    fillSdf(cv, all, [&](double x, double y) { return sdRoundBox(x, y, tile.moved(0.0, g.tileShadowDrop), g.tileRadius); },
            hex(0x000000, 0.5), g.tileShadowBlur);
    const std::uint64_t traySeed = seedOf(cv, "tray");
    cv.fill(all, [&](double x, double y) { return coverage(tileSdf(x, y)); },
            [&](double x, double y) {
                const Colour base = mix(tileTop, palette::graphiteBottom, clamp01((y - tile.y0) / tile.height()));
                return detailed ? brighter(base, grain(x, y, traySeed) * 0.012) : base;
            });
    innerEdge(cv, all, tileSdf, 0.0, s * 0.008, 0.0, hex(0xffffff, 0.22));
    innerEdge(cv, all, tileSdf, 0.0, -s * 0.01, s * 0.006, hex(0x000000, 0.35));

    // ---- drum: walnut shell ----------------------------------------------------
    const double shellR = g.shellR, headR = g.headR;
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, c, cy + g.shellShadowDrop, shellR); },
            hex(0x000000, 0.6), g.shellShadowBlur);
    const std::uint64_t woodSeed = seedOf(cv, "walnut");
    cv.fill(all, [&](double x, double y) { return coverage(sdCircle(x, y, c, cy, shellR)); },
            [&](double x, double y) {
                // Grain runs round the shell, like the cheeks' grain runs along them.
                const double a = arcTangent2(y - cy, x - c);
                const double r = length(x - c, y - cy);
                const double warp = valueNoise(a * 3.0, r * 0.08, woodSeed) * 2.0;
                const double lines = detailed ? 0.5 + 0.5 * sine(a * 14.0 + warp * 2.2) : 0.5;
                const Colour wood = mix(walnutDark, walnutLight, lines * 0.7 + 0.15);
                // Lit from the upper left.
                const double light = clamp01(0.5 - 0.5 * (x - c + y - cy) / (shellR * 1.4));
                return brighter(wood, (light - 0.5) * 0.25);
            });
    innerEdge(cv, all, [&](double x, double y) { return sdCircle(x, y, c, cy, shellR); }, 0.0, s * 0.008, 0.0,
              hex(0xffe0c0, 0.18));

    // ---- brushed silver head ------------------------------------------------------
    const auto head = [&](double x, double y) { return sdCircle(x, y, c, cy, headR); };
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, c, cy, g.headRingR); },
            withAlpha(bezel, 0.85));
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
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, g.patchX, g.patchY, g.patchR); },
            withAlpha(wornHead, 0.35), headR * 0.25);

    // ---- chrome tension lugs ----------------------------------------------------------
    if (detailed) {
        const double boltR = g.boltR;
        for (int i = 0; i < 8; ++i) {
            const double bx = g.lugX(i), by = g.lugY(i);
            fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, bx, by + s * 0.006, boltR); },
                    hex(0x000000, 0.5), s * 0.006);
            cv.fill(all, [&](double x, double y) { return coverage(sdCircle(x, y, bx, by, boltR)); },
                    [&](double x, double y) {
                        const double t = clamp01(length(x - (bx - boltR * 0.4), y - (by - boltR * 0.45)) / (boltR * 1.6));
                        return mix(chromeLight, chromeDark, t);
                    });
        }
    }

    // ---- red LED bar, lit ------------------------------------------------------------------
    const double ledW = g.ledW, ledH = g.ledH;
    const Box lens = g.lens;
    const auto lensSdf = [&](double x, double y) { return sdRoundBox(x, y, lens, g.lensRadius); };
    fillSdf(cv, all, lensSdf, withAlpha(palette::ledRed, 0.3), g.glowBlur);
    fillSdf(cv, all, [&](double x, double y) { return sdRoundBox(x, y, lens.inset(-g.bezelGrow), ledH * 0.5); },
            withAlpha(bezel, 0.9));
    cv.fill(all, [&](double x, double y) { return coverage(lensSdf(x, y)); },
            [&](double x, double y) {
                const double t = clamp01(1.0 - length((x - lens.cx()) / (ledW * 0.55), (y - lens.cy()) / (ledH * 0.9)));
                return mix(ledDeep, ledHot, t * t);
            });
}

const std::vector<PictureRecipe> kWindowsIcons = {
    {"icon256", 256, 256, drawIcon},
    {"icon32", 32, 32, drawIcon},
};

// The sizes desktops ask the hicolor theme for, from menus (16) to
// application overviews on dense screens (512).
const std::vector<PictureRecipe> kHicolorIcons = {
    {"16x16", 16, 16, drawIcon},    {"22x22", 22, 22, drawIcon},    {"24x24", 24, 24, drawIcon},
    {"32x32", 32, 32, drawIcon},    {"48x48", 48, 48, drawIcon},    {"64x64", 64, 64, drawIcon},
    {"128x128", 128, 128, drawIcon}, {"256x256", 256, 256, drawIcon}, {"512x512", 512, 512, drawIcon},
};

// ---- the scalable icon ---------------------------------------------------------
// The same parts as drawIcon at its detailed sizes, as flat SVG shapes with
// gradients in place of the per-pixel grain and brushing. Numbers are
// printed with two decimals, so the text is the same on every platform.

std::string num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

std::string rgb(const Colour& c) {
    const auto byte = [](double v) { return static_cast<int>(clamp01(v) * 255.0 + 0.5); };
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buffer;
}

std::string stop(double offset, const Colour& c, double opacity = 1.0) {
    return "<stop offset=\"" + num(offset) + "\" stop-color=\"" + rgb(c) + "\"" +
           (opacity < 1.0 ? " stop-opacity=\"" + num(opacity) + "\"" : std::string()) + "/>";
}

std::string circle(double cx, double cy, double r, const std::string& attributes) {
    return "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" " + attributes + "/>\n";
}

std::string roundRect(const Box& b, double radius, const std::string& attributes) {
    return "<rect x=\"" + num(b.x0) + "\" y=\"" + num(b.y0) + "\" width=\"" + num(b.width()) + "\" height=\"" +
           num(b.height()) + "\" rx=\"" + num(radius) + "\" " + attributes + "/>\n";
}

std::string blurFilter(const char* id, double deviation) {
    return "<filter id=\"" + std::string(id) + "\" x=\"-25%\" y=\"-25%\" width=\"150%\" height=\"150%\">"
           "<feGaussianBlur stdDeviation=\"" + num(deviation) + "\"/></filter>\n";
}

std::string verticalGradient(const char* id, double y0, double y1, const std::string& stops) {
    return "<linearGradient id=\"" + std::string(id) + "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" + num(y0) +
           "\" x2=\"0\" y2=\"" + num(y1) + "\">" + stops + "</linearGradient>\n";
}

} // namespace

const std::vector<PictureRecipe>& applicationIcons() { return kWindowsIcons; }

const std::vector<PictureRecipe>& hicolorIcons() { return kHicolorIcons; }

std::string scalableIconSvg() {
    const IconGeometry g(256.0);
    const double s = g.s, c = g.c, cy = g.cy;
    const Colour wood = mix(walnutDark, walnutLight, 0.5);
    // A soft edge of width w in the raster drawing is a ramp of +-w, which a
    // Gaussian of deviation w / 2 resembles.
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(s) + "\" height=\"" + num(s) + "\" viewBox=\"0 0 " +
        num(s) + " " + num(s) + "\">\n<defs>\n" + blurFilter("tileShadow", g.tileShadowBlur * 0.5) +
        blurFilter("shellShadow", g.shellShadowBlur * 0.5) + blurFilter("glow", g.glowBlur * 0.5) +
        verticalGradient("tile", g.tile.y0, g.tile.y1, stop(0.0, tileTop) + stop(1.0, palette::graphiteBottom)) +
        verticalGradient("rim", g.tile.y0, g.tile.y0 + s * 0.05, stop(0.0, hex(0xffffff), 0.22) + stop(1.0, hex(0xffffff), 0.0)) +
        // Lit from the upper left, as the raster shell.
        "<linearGradient id=\"walnut\" x1=\"0.15\" y1=\"0.15\" x2=\"0.85\" y2=\"0.85\">" + stop(0.0, brighter(wood, 0.125)) +
        stop(1.0, brighter(wood, -0.125)) + "</linearGradient>\n" +
        verticalGradient("head", cy - g.headR, cy + g.headR, stop(0.0, palette::silverTop) + stop(1.0, palette::silverBottom)) +
        "<radialGradient id=\"worn\">" + stop(0.0, wornHead, 0.35) + stop(1.0, wornHead, 0.0) + "</radialGradient>\n" +
        "<radialGradient id=\"chrome\" cx=\"0.3\" cy=\"0.28\" fx=\"0.3\" fy=\"0.28\" r=\"0.8\">" + stop(0.0, chromeLight) +
        stop(1.0, chromeDark) + "</radialGradient>\n" +
        "<radialGradient id=\"led\" r=\"0.6\">" + stop(0.0, ledHot) + stop(0.5, mix(ledDeep, ledHot, 0.25)) +
        stop(1.0, ledDeep) + "</radialGradient>\n</defs>\n";

    // Graphite tile with its drop shadow and the light catching its top rim.
    svg += roundRect(g.tile.moved(0.0, g.tileShadowDrop), g.tileRadius, "fill=\"#000000\" fill-opacity=\"0.5\" filter=\"url(#tileShadow)\"");
    svg += roundRect(g.tile, g.tileRadius, "fill=\"url(#tile)\"");
    svg += roundRect(g.tile.inset(s * 0.004), g.tileRadius, "fill=\"none\" stroke=\"url(#rim)\" stroke-width=\"" + num(s * 0.008) + "\"");

    // Walnut shell, dark bezel, silver head and the worn patch.
    svg += circle(c, cy + g.shellShadowDrop, g.shellR, "fill=\"#000000\" fill-opacity=\"0.6\" filter=\"url(#shellShadow)\"");
    svg += circle(c, cy, g.shellR, "fill=\"url(#walnut)\"");
    svg += circle(c, cy, g.headRingR, "fill=\"" + rgb(bezel) + "\" fill-opacity=\"0.85\"");
    svg += circle(c, cy, g.headR, "fill=\"url(#head)\"");
    svg += circle(c, cy, g.headR - s * 0.003, "fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.5\" stroke-width=\"" + num(s * 0.006) + "\"");
    svg += circle(g.patchX, g.patchY, g.patchR * 1.25, "fill=\"url(#worn)\"");

    // Chrome tension lugs.
    for (int i = 0; i < 8; ++i) {
        svg += circle(g.lugX(i), g.lugY(i) + s * 0.006, g.boltR, "fill=\"#000000\" fill-opacity=\"0.5\"");
        svg += circle(g.lugX(i), g.lugY(i), g.boltR, "fill=\"url(#chrome)\"");
    }

    // The lit LED bar: glow, black bezel, lens.
    svg += roundRect(g.lens, g.lensRadius, "fill=\"" + rgb(palette::ledRed) + "\" fill-opacity=\"0.3\" filter=\"url(#glow)\"");
    svg += roundRect(g.lens.inset(-g.bezelGrow), g.ledH * 0.5, "fill=\"" + rgb(bezel) + "\" fill-opacity=\"0.9\"");
    svg += roundRect(g.lens, g.lensRadius, "fill=\"url(#led)\"");
    return svg + "</svg>\n";
}

} // namespace pictures
