// The panel background (1001 x 159): a dark graphite tray on the left that
// holds the menu keys, the LCD and its soft keys, and a brushed silver plate
// on the right that carries the knob, the transport, the LED keys and the
// effect switches, between two walnut end cheeks.
//
// Every text the editor puts on the panel has to read in its own colour on
// what is drawn here, which fixes the tones:
// - black captions (top right row, the row above the bottom keys) sit on the
//   silver plate;
// - the lime, white and aqua effect captions sit on a dark plate;
// - the LCD carries both black and white texts (and tabs that switch between
//   black and white), so it is a mid tone with about equal contrast to both.
#include "layout.h"
#include "skin.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pictures {
namespace {

constexpr double kWidth = 1001.0, kHeight = 159.0;
constexpr double kSeam = 625.0;        // tray | silver plate
constexpr double kCheekLeft = 11.0;     // walnut end cheeks
constexpr double kCheekRight = 986.0;
const Box kBezel{143.0, 28.0, 556.0, 125.0};
const Box kGlass{148.0, 32.0, 551.0, 121.0};
const Box kLcd{150.0, 34.0, 549.0, 119.0};
constexpr double kTabStripTop = 97.0;  // soft-key label row at the bottom of the LCD

std::uint64_t seedOf(const char* part) { return hashString(std::string("vexorback/") + part); }

Box boundsBox(const layout::Bounds& b) {
    return boxXYWH(b.x, b.y, b.w, b.h);
}

bool onSilver(double x) { return x > kSeam && x < kCheekRight; }

// ---- surfaces ------------------------------------------------------------------
void drawTray(Canvas& cv) {
    const std::uint64_t seed = seedOf("tray");
    cv.fill({0, 0, kWidth, kHeight}, [](double, double) { return 1.0; },
            [&](double x, double y) {
                const Colour base = mix(palette::graphiteTop, palette::graphiteBottom, y / kHeight);
                const double n = grain(x, y, seed) * 0.010 + valueNoise(x * 0.02, y * 0.05, seed) * 0.012;
                return brighter(base, n);
            });
}

void drawSilverPlate(Canvas& cv) {
    const std::uint64_t seed = seedOf("silver");
    const Box plate{kSeam, -2.0, kCheekRight + 2.0, kHeight + 2.0};
    // The plate stands above the tray: a soft shadow falls on the tray.
    cv.fill({kSeam - 10.0, 0, kSeam, kHeight}, [](double x, double) { return smoothstep(kSeam - 9.0, kSeam, x); },
            [](double, double) { return hex(0x000000, 0.45); });
    cv.fill(plate, [&](double x, double y) { return coverage(sdRoundBox(x, y, plate, 2.0)); },
            [&](double x, double y) {
                const Colour base = mix(palette::silverTop, palette::silverBottom, y / kHeight);
                // Brushed horizontally: streaks change quickly from row to row
                // and slowly along a row.
                const double streak = valueNoise(x * 0.012, y * 0.9, seed) * 0.6 +
                                      valueNoise(x * 0.05, y * 1.7, seed + 1) * 0.4;
                return brighter(base, streak * 0.028 + grain(x, y, seed + 2) * 0.008);
            });
    // Rolled left edge: a bright line and a soft shade just inside it.
    cv.fill({kSeam, 0, kSeam + 1.0, kHeight}, [](double, double) { return 1.0; },
            [](double, double) { return hex(0xffffff, 0.55); });
    cv.fill({kSeam + 1.0, 0, kSeam + 5.0, kHeight},
            [](double x, double) { return 1.0 - smoothstep(kSeam + 1.0, kSeam + 5.0, x); },
            [](double, double) { return hex(0xffffff, 0.12); });
}

void drawCheeks(Canvas& cv) {
    const std::uint64_t seed = seedOf("walnut");
    const auto wood = [&](double x, double y) {
        // Grain runs top to bottom; the warp noise bends the lines.
        const double warp = valueNoise(x * 0.25, y * 0.03, seed) * 3.0 + valueNoise(x * 0.9, y * 0.12, seed + 5) * 0.6;
        const double lines = 0.5 + 0.5 * sine(x * 1.7 + warp * 2.2);
        const double fleck = grain(x, y * 0.35, seed + 9) * 0.04;
        return brighter(mix(hex(0x2e1c11), hex(0x5e3b24), lines * 0.7 + 0.15), fleck);
    };
    const auto cheek = [&](const Box& b, bool left) {
        cv.fill(b, [](double, double) { return 1.0; }, wood);
        // Rounded front edge: light on the outer side, dark where it meets the panel.
        const double inner = left ? b.x1 : b.x0;
        cv.fill(b, [&](double x, double) { return 1.0 - smoothstep(0.0, 3.0, left ? inner - x : x - inner); },
                [](double, double) { return hex(0x000000, 0.6); });
        cv.fill(b, [&](double x, double) {
                    const double d = left ? x - b.x0 : b.x1 - x;
                    return 1.0 - smoothstep(0.0, 2.5, d);
                },
                [](double, double) { return hex(0x000000, 0.35); });
        cv.fill(b, [&](double x, double) {
                    const double c = b.cx();
                    return (1.0 - smoothstep(0.0, b.width() * 0.45, x > c ? x - c : c - x)) * 0.5;
                },
                [](double, double) { return hex(0xffe0c0, 0.10); });
    };
    cheek({0.0, 0.0, kCheekLeft, kHeight}, true);
    cheek({kCheekRight, 0.0, kWidth, kHeight}, false);
    // The cheeks throw a little shadow onto the panel next to them.
    cv.fill({kCheekLeft, 0, kCheekLeft + 5.0, kHeight},
            [](double x, double) { return 1.0 - smoothstep(kCheekLeft, kCheekLeft + 5.0, x); },
            [](double, double) { return hex(0x000000, 0.45); });
    cv.fill({kCheekRight - 5.0, 0, kCheekRight, kHeight},
            [](double x, double) { return smoothstep(kCheekRight - 5.0, kCheekRight, x); },
            [](double, double) { return hex(0x000000, 0.3); });
}

// Top and bottom edges of the panel catch and lose the light.
void drawPanelEdges(Canvas& cv) {
    cv.fill({kCheekLeft, 0, kCheekRight, 2.0}, [](double, double y) { return 1.0 - smoothstep(0.0, 2.0, y); },
            [](double x, double) { return hex(0xffffff, onSilver(x) ? 0.35 : 0.08); });
    cv.fill({kCheekLeft, kHeight - 2.0, kCheekRight, kHeight},
            [](double, double y) { return smoothstep(kHeight - 2.0, kHeight, y); },
            [](double, double) { return hex(0x000000, 0.35); });
}

// ---- details -----------------------------------------------------------------------
void drawScrew(Canvas& cv, double cx, double cy, double slotAngle) {
    const Box clip{cx - 6, cy - 6, cx + 6, cy + 6};
    fillSdf(cv, clip, [&](double x, double y) { return sdCircle(x, y, cx, cy + 0.8, 3.4); }, hex(0x000000, 0.5), 1.0);
    const auto head = [&](double x, double y) { return sdCircle(x, y, cx, cy, 3.2); };
    cv.fill(clip, [&](double x, double y) { return coverage(head(x, y)); },
            [&](double x, double y) {
                const double t = clamp01(length(x - (cx - 1.3), y - (cy - 1.5)) / 5.0);
                return mix(hex(0xc9cdd2), hex(0x5a5e64), t);
            });
    const double sx = cosine(slotAngle) * 2.4, sy = sine(slotAngle) * 2.4;
    fillSdf(cv, clip, [&](double x, double y) { return sdSegment(x, y, cx - sx, cy - sy, cx + sx, cy + sy) - 0.55; },
            hex(0x1c1d20, 0.9));
}

// A recess around a button: dark hole with a lit lower lip, so the key
// looks set into the panel.
void drawWell(Canvas& cv, const Box& b, double radius, double grow = 2.0) {
    const Box hole = b.inset(-grow);
    const Box clip = hole.inset(-4.0);
    const bool silver = onSilver(hole.cx());
    fillSdf(cv, clip, [&](double x, double y) { return sdRoundBox(x, y, hole.moved(0, 1.0).inset(-0.3), radius + 0.3); },
            hex(0xffffff, silver ? 0.6 : 0.09));
    const auto holeSdf = [&](double x, double y) { return sdRoundBox(x, y, hole, radius); };
    fillSdf(cv, clip, holeSdf, silver ? hex(0x1d1e21, 0.92) : hex(0x070809, 0.92));
    innerEdge(cv, clip, holeSdf, 0.0, 1.5, 1.2, hex(0x000000, 0.5));
}

void drawWells(Canvas& cv) {
    for (const auto& button : layout::kPictureButtons) {
        if (!button.visibleAtStart) continue;  // each on/off pair shares one place
        const Box b = boundsBox(button.bounds);
        const bool round = button.bounds.w == 27;  // effect switches sit on their own plate
        if (round) continue;
        drawWell(cv, b, 5.0);
    }
}

// Light triangles pointing from the LCD's tab labels down to their keys.
void drawSoftKeyMarks(Canvas& cv) {
    for (const auto& button : layout::kPictureButtons) {
        const Box b = boundsBox(button.bounds);
        if (button.bounds.y != 131 || b.x1 > kSeam) continue;
        const double cx = b.cx(), y = kBezel.y1 + 1.6;
        fillSdf(cv, {cx - 5, y - 1, cx + 5, y + 5},
                [&](double x, double yy) { return sdTriangle(x, yy, cx - 2.6, y, cx + 2.6, y, cx, y + 2.6) - 0.2; },
                withAlpha(palette::print, 0.55));
    }
}

// The entry keys at x 561 step through the catalogue: up above, down below.
void drawEntryArrows(Canvas& cv) {
    const double cx = 612.0;
    const auto arrow = [&](double cy, bool up) {
        const double tip = up ? cy - 3.0 : cy + 3.0, base = up ? cy + 2.0 : cy - 2.0;
        fillSdf(cv, {cx - 7, cy - 7, cx + 7, cy + 7},
                [&](double x, double y) { return sdTriangle(x, y, cx - 4.0, base, cx + 4.0, base, cx, tip) - 0.3; },
                withAlpha(palette::print, 0.8));
    };
    arrow(67.0, true);
    arrow(101.0, false);
}

// Icons beside the two menu keys: a looped arrow for loop sets, a drum for kits.
double sdArc(double px, double py, double cx, double cy, double r, double a0, double a1) {
    double a = arcTangent2(py - cy, px - cx);
    while (a < a0) a += 2.0 * kPi;
    if (a <= a1) {
        const double d = length(px - cx, py - cy) - r;
        return d < 0 ? -d : d;
    }
    const double d0 = length(px - (cx + r * cosine(a0)), py - (cy + r * sine(a0)));
    const double d1 = length(px - (cx + r * cosine(a1)), py - (cy + r * sine(a1)));
    return d0 < d1 ? d0 : d1;
}

// Distance to an axis-aligned ellipse, first-order estimate (good enough for
// strokes a pixel or two wide).
double sdEllipse(double px, double py, double cx, double cy, double rx, double ry) {
    const double u = (px - cx) / rx, v = (py - cy) / ry;
    const double r = length(u, v);
    if (r <= 0.0) return -(rx < ry ? rx : ry);
    const double grad = length(u / rx, v / ry) / r;
    return (r - 1.0) / grad;
}

void drawMenuIcons(Canvas& cv) {
    const Colour ink = withAlpha(palette::print, 0.85);
    // Loop: an almost closed circle with an arrow head at its open end.
    {
        const double cx = 91.0, cy = 66.0, r = 5.2;
        const Box clip{cx - 10, cy - 10, cx + 10, cy + 10};
        const double a0 = -0.3 * kPi, a1 = 1.3 * kPi;
        fillSdf(cv, clip, [&](double x, double y) { return sdArc(x, y, cx, cy, r, a0, a1) - 0.8; }, ink);
        const double nx = cosine(a0), ny = sine(a0);   // radial direction at the open end
        const double tx = ny, ty = -nx;                 // pointing into the gap
        const double ex = cx + r * nx, ey = cy + r * ny;
        fillSdf(cv, clip, [&](double x, double y) {
            return sdTriangle(x, y, ex + tx * 3.4, ey + ty * 3.4, ex - tx * 0.8 + nx * 3.0, ey - ty * 0.8 + ny * 3.0,
                              ex - tx * 0.8 - nx * 3.0, ey - ty * 0.8 - ny * 3.0) - 0.15;
        }, ink);
    }
    // Drum: a shell seen from slightly above, with tension cords and two sticks.
    {
        const double cx = 91.0, cy = 101.0, rx = 6.5, ry = 2.2, top = cy - 2.5, bottom = cy + 3.5;
        const Box clip{cx - 11, cy - 12, cx + 11, cy + 9};
        fillSdf(cv, clip, [&](double x, double y) {
            const double head = sdEllipse(x, y, cx, top, rx, ry);
            double d = (head < 0 ? -head : head) - 0.7;
            const double sides = std::min(sdSegment(x, y, cx - rx, top, cx - rx, bottom),
                                          sdSegment(x, y, cx + rx, top, cx + rx, bottom)) - 0.7;
            const double base = y > bottom ? sdEllipse(x, y, cx, bottom, rx, ry) : 1e9;
            d = std::min(d, std::min(sides, (base < 0 ? -base : base) - 0.7));
            return d;
        }, ink);
        fillSdf(cv, clip, [&](double x, double y) {
            double d = 1e9;
            for (int i = 0; i < 4; ++i) {
                // One V per quarter of the width: top, bottom, next top.
                const double xa = cx - rx + i * (rx / 2.0), xb = xa + rx / 4.0, xc = xa + rx / 2.0;
                d = std::min(d, sdSegment(x, y, xa, top + ry * 0.9, xb, bottom + ry * 0.7));
                d = std::min(d, sdSegment(x, y, xb, bottom + ry * 0.7, xc, top + ry * 0.9));
            }
            return d - 0.45;
        }, withAlpha(palette::print, 0.55));
        fillSdf(cv, clip, [&](double x, double y) {
            return std::min(sdSegment(x, y, cx - 8.5, cy - 10.0, cx + 0.5, top - 0.6),
                            sdSegment(x, y, cx + 8.5, cy - 10.0, cx - 0.5, top - 0.6)) - 0.65;
        }, ink);
    }
}

// "RITMOLUX" built from strokes, 10 pixels high.
struct Stroke {
    enum Kind { kLine, kArc, kRing } kind;
    double a, b, c, d, e;  // line: x0 y0 x1 y1; arc: cx cy r a0 a1; ring: w h radius
};

struct Glyph {
    double advance;
    std::vector<Stroke> strokes;
};

void drawLogo(Canvas& cv) {
    const double h = 10.0, half = 0.95;
    const std::vector<Glyph> glyphs = {
        {7.0, {{Stroke::kLine, 0, 0, 0, h, 0}, {Stroke::kLine, 0, 0, 3.6, 0, 0},
               {Stroke::kArc, 3.6, 2.75, 2.75, -0.5 * kPi, 0.5 * kPi}, {Stroke::kLine, 3.6, 5.5, 0, 5.5, 0},
               {Stroke::kLine, 3.4, 5.5, 7.0, h, 0}}},                                                   // R
        {0.0, {{Stroke::kLine, 0, 0, 0, h, 0}}},                                                         // I
        {7.0, {{Stroke::kLine, 0, 0, 7.0, 0, 0}, {Stroke::kLine, 3.5, 0, 3.5, h, 0}}},                   // T
        {8.4, {{Stroke::kLine, 0, h, 0, 0, 0}, {Stroke::kLine, 0, 0, 4.2, 6.2, 0},
               {Stroke::kLine, 4.2, 6.2, 8.4, 0, 0}, {Stroke::kLine, 8.4, 0, 8.4, h, 0}}},               // M
        {8.4, {{Stroke::kRing, 8.4, h, 4.2, 0, 0}}},                                                     // O
        {6.2, {{Stroke::kLine, 0, 0, 0, h, 0}, {Stroke::kLine, 0, h, 6.2, h, 0}}},                       // L
        {7.6, {{Stroke::kLine, 0, 0, 0, 6.2, 0}, {Stroke::kArc, 3.8, 6.2, 3.8, 0.0, kPi},
               {Stroke::kLine, 7.6, 6.2, 7.6, 0, 0}}},                                                   // U
        {7.6, {{Stroke::kLine, 0, 0, 7.6, h, 0}, {Stroke::kLine, 7.6, 0, 0, h, 0}}},                     // X
    };
    const double gap = 4.6;
    double total = -gap;
    for (const auto& g : glyphs) total += g.advance + gap;
    const double left = 76.0 - total * 0.5, top = 16.0;

    const auto sdLogo = [&](double px, double py) {
        double best = 1e9, x0 = left;
        for (const auto& g : glyphs) {
            const double lx = px - x0, ly = py - top;
            if (lx > -4.0 && lx < g.advance + 4.0) {
                for (const auto& s : g.strokes) {
                    double d = 1e9;
                    if (s.kind == Stroke::kLine) d = sdSegment(lx, ly, s.a, s.b, s.c, s.d);
                    else if (s.kind == Stroke::kArc) d = sdArc(lx, ly, s.a, s.b, s.c, s.d, s.e);
                    else {
                        const double r = sdRoundBox(lx, ly, {0, 0, s.a, s.b}, s.c);
                        d = r < 0 ? -r : r;
                    }
                    if (d < best) best = d;
                }
            }
            x0 += g.advance + gap;
        }
        return best - half;
    };
    const Box clip{left - 4, top - 4, left + total + 4, top + h + 6};
    fillSdf(cv, clip, [&](double x, double y) { return sdLogo(x, y - 1.0); }, hex(0x000000, 0.6), 0.7);
    cv.fill(clip, [&](double x, double y) { return coverage(sdLogo(x, y)); },
            [&](double, double y) { return mix(hex(0xe3e6ea), hex(0x9aa0a7), clamp01((y - top) / h)); });
    // A short LCD-coloured rule under the name ties it to the display.
    fillSdf(cv, {left - 2, top + h + 2, left + total + 2, top + h + 8},
            [&](double x, double y) { return sdRoundBox(x, y, {left, top + h + 4.0, left + total, top + h + 5.4}, 0.7); },
            mix(palette::lcd, hex(0xffffff), 0.15));
}

// ---- display -------------------------------------------------------------------------
void drawDisplay(Canvas& cv) {
    const std::uint64_t seed = seedOf("lcd");
    const Box outer = kBezel.inset(-6.0);
    const auto bezel = [&](double x, double y) { return sdRoundBox(x, y, kBezel, 8.0); };
    fillSdf(cv, outer, [&](double x, double y) { return sdRoundBox(x, y, kBezel.moved(0, 2.0), 8.0); },
            hex(0x000000, 0.55), 2.5);
    cv.fill(outer, [&](double x, double y) { return coverage(bezel(x, y)); },
            [&](double x, double y) {
                return brighter(mix(hex(0x43474d), hex(0x25282c), clamp01((y - kBezel.y0) / kBezel.height())),
                                grain(x, y, seed) * 0.01);
            });
    innerEdge(cv, outer, bezel, 0.0, 1.0, 0.0, hex(0xffffff, 0.2));
    innerEdge(cv, outer, bezel, 0.0, -1.0, 0.0, hex(0x000000, 0.35));

    const auto glass = [&](double x, double y) { return sdRoundBox(x, y, kGlass, 5.0); };
    fillSdf(cv, outer, [&](double x, double y) { return sdRoundBox(x, y, kGlass.moved(0, 1.0), 5.0); },
            hex(0xffffff, 0.12));
    fillSdf(cv, outer, glass, hex(0x08090a));

    const auto lcdSdf = [&](double x, double y) { return sdRoundBox(x, y, kLcd, 3.0); };
    cv.fill(outer, [&](double x, double y) { return coverage(lcdSdf(x, y)); },
            [&](double x, double y) {
                Colour c = palette::lcd;
                // Backlight: a touch brighter in the middle, darker in the corners.
                const double dx = (x - kLcd.cx()) / (kLcd.width() * 0.5), dy = (y - kLcd.cy()) / (kLcd.height() * 0.5);
                c = brighter(c, 0.045 * (1.0 - clamp01(dx * dx * 0.7 + dy * dy * 0.5)));
                const double edge = -lcdSdf(x, y);
                c = mix(palette::lcdShadow, c, smoothstep(0.0, 7.0, edge) * 0.6 + 0.4);
                if (y >= kTabStripTop) c = brighter(c, -0.015);
                // Faint dot-matrix grid.
                const int ix = static_cast<int>(floorOf(x)), iy = static_cast<int>(floorOf(y));
                if (ix % 3 == 2 || iy % 3 == 2) c = brighter(c, -0.025);
                return brighter(c, grain(x, y, seed + 1) * 0.006);
            });
    innerEdge(cv, outer, lcdSdf, 0.0, 2.5, 2.0, hex(0x000000, 0.45));
    innerEdge(cv, outer, lcdSdf, 1.5, 0.0, 1.5, hex(0x000000, 0.2));
    // Soft-key label row: a rule above it and dividers between the six tabs.
    fillSdf(cv, outer, [&](double x, double y) {
        return sdRoundBox(x, y, {kLcd.x0 + 4.0, kTabStripTop - 1.0, kLcd.x1 - 4.0, kTabStripTop}, 0.3);
    }, hex(0x0d2a22, 0.55));
    fillSdf(cv, outer, [&](double x, double y) {
        return sdRoundBox(x, y, {kLcd.x0 + 4.0, kTabStripTop, kLcd.x1 - 4.0, kTabStripTop + 1.0}, 0.3);
    }, hex(0xffffff, 0.07));
    const double centres[6] = {194.0, 260.0, 325.0, 391.0, 456.0, 522.0};
    for (int i = 0; i < 5; ++i) {
        const double x = (centres[i] + centres[i + 1]) * 0.5;
        fillSdf(cv, {x - 2, kTabStripTop, x + 2, kLcd.y1}, [&](double px, double py) {
            return sdRoundBox(px, py, {x - 0.5, kTabStripTop + 3.0, x + 0.5, kLcd.y1 - 3.0}, 0.3);
        }, hex(0x0d2a22, 0.45));
    }
    // Glass: a faint diagonal reflection across the upper left.
    cv.fill(kLcd, [&](double x, double y) {
                const double t = (x - kLcd.x0) * 0.22 + (y - kLcd.y0);
                return coverage(lcdSdf(x, y)) * (1.0 - smoothstep(20.0, 34.0, t));
            },
            [](double, double) { return hex(0xffffff, 0.035); });
}

// ---- silver plate controls -------------------------------------------------------------
void drawKnobWell(Canvas& cv) {
    const double cx = layout::kKnobCentreX, cy = layout::kKnobCentreY;
    const Box clip{cx - 40, cy - 40, cx + 40, cy + 40};
    fillSdf(cv, clip, [&](double x, double y) { return sdCircle(x, y, cx, cy + 1.0, 31.6); }, hex(0xffffff, 0.6));
    const auto well = [&](double x, double y) { return sdCircle(x, y, cx, cy, 31.2); };
    fillSdf(cv, clip, well, hex(0x1d1e21, 0.92));
    innerEdge(cv, clip, well, 0.0, 1.5, 1.2, hex(0x000000, 0.5));
    // Printed travel dots around the well, bigger at both ends.
    for (int i = 0; i <= 10; ++i) {
        const double a = layout::kKnobStartAngle + (layout::kKnobEndAngle - layout::kKnobStartAngle) * i / 10.0;
        const double r = 35.0, px = cx + sine(a) * r, py = cy - cosine(a) * r;
        const double size = (i == 0 || i == 10) ? 1.35 : (i == 5 ? 1.1 : 0.8);
        fillSdf(cv, clip, [&](double x, double y) { return sdCircle(x, y, px, py, size); }, hex(0x25272a, 0.85));
    }
    // A small printed speaker under the knob says what it sets.
    const double sx = cx - 4.0, sy = cy + 39.0;
    const Box icon{sx - 6, sy - 7, sx + 14, sy + 7};
    const Colour ink = hex(0x2a2c2f, 0.8);
    fillSdf(cv, icon, [&](double x, double y) {
        const double body = sdRoundBox(x, y, {sx - 3.2, sy - 1.6, sx - 0.6, sy + 1.6}, 0.3);
        const double cone = sdTriangle(x, y, sx - 1.2, sy - 1.6, sx + 2.6, sy - 4.2, sx + 2.6, sy + 4.2) - 0.1;
        const double cone2 = sdTriangle(x, y, sx - 1.2, sy - 1.6, sx + 2.6, sy + 4.2, sx - 1.2, sy + 1.6) - 0.1;
        return std::min(body, std::min(cone, cone2));
    }, ink);
    fillSdf(cv, icon, [&](double x, double y) {
        return std::min(sdArc(x, y, sx + 2.0, sy, 3.6, -0.28 * kPi, 0.28 * kPi),
                        sdArc(x, y, sx + 2.0, sy, 6.2, -0.28 * kPi, 0.28 * kPi)) - 0.55;
    }, ink);
}

// Dark plate behind the three effect switches: a strip for the coloured
// captions with a round seat under each switch.
void drawEffectsPlate(Canvas& cv) {
    const std::uint64_t seed = seedOf("fx");
    const Box strip{776.0, 69.0, 950.0, 89.0};
    const auto plate = [&](double x, double y) {
        double d = sdRoundBox(x, y, strip, 6.0);
        for (const auto& button : layout::kPictureButtons) {
            if (button.bounds.w != 27) continue;
            const Box b = boundsBox(button.bounds);
            d = smoothUnion(d, sdCircle(x, y, b.cx(), b.y0 + 14.0, 15.4), 4.0);
        }
        return d;
    };
    const Box clip{770.0, 62.0, 956.0, 124.0};
    fillSdf(cv, clip, [&](double x, double y) { return plate(x, y - 1.0) - 0.3; }, hex(0xffffff, 0.6));
    cv.fill(clip, [&](double x, double y) { return coverage(plate(x, y)); },
            [&](double x, double y) {
                return brighter(mix(hex(0x1b1c1f), hex(0x111214), clamp01((y - 69.0) / 48.0)),
                                grain(x, y, seed) * 0.012);
            });
    innerEdge(cv, clip, plate, 0.0, 2.0, 1.6, hex(0x000000, 0.6));
}

} // namespace

void drawBackground(Canvas& cv) {
    drawTray(cv);
    drawSilverPlate(cv);
    drawCheeks(cv);
    drawPanelEdges(cv);
    drawLogo(cv);
    drawDisplay(cv);
    drawSoftKeyMarks(cv);
    drawMenuIcons(cv);
    drawEntryArrows(cv);
    drawKnobWell(cv);
    drawEffectsPlate(cv);
    drawWells(cv);
    drawScrew(cv, 21.0, 11.0, 0.3);
    drawScrew(cv, 21.0, 148.0, 1.1);
    drawScrew(cv, 613.0, 11.0, 2.0);
    drawScrew(cv, 613.0, 148.0, 0.7);
    drawScrew(cv, 975.0, 11.0, 1.4);
    drawScrew(cv, 975.0, 148.0, 0.2);
}

} // namespace pictures
