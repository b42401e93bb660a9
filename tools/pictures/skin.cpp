// Buttons, LEDs, switches and the master knob of the skin, and the table of
// every picture the generator writes.
#include "skin.h"

#include <cstring>

namespace pictures {
namespace {

// Every picture gets its own noise seed, derived from its name, so adding or
// reordering pictures never changes the others.
std::uint64_t g_seed = 0;

Box whole(const Canvas& cv) { return {0.0, 0.0, static_cast<double>(cv.width()), static_cast<double>(cv.height())}; }

// ---- LED keys ----------------------------------------------------------------
// A key with a bar-shaped LED window in its upper part.
void drawLedKey(Canvas& cv, bool pressed, bool lit) {
    const Box face = drawKey(cv, pressed, g_seed);
    const double w = 16.0, h = 4.2;
    const Box lens{face.cx() - w * 0.5, face.y0 + 3.2, face.cx() + w * 0.5, face.y0 + 3.2 + h};
    const auto lensSdf = [&](double x, double y) { return sdRoundBox(x, y, lens, 1.6); };
    const Box around = lens.inset(-9.0);
    if (lit) {
        // Light spilling onto the key face around the window.
        fillSdf(cv, around, lensSdf, withAlpha(palette::ledRed, 0.22), 5.0);
        fillSdf(cv, around, lensSdf, withAlpha(palette::ledRed, 0.35), 2.2);
    }
    // Window bezel: a dark rim one pixel around the lens.
    fillSdf(cv, around, [&](double x, double y) { return sdRoundBox(x, y, lens.inset(-1.0), 2.4); },
            hex(0x08090a, 0.9));
    if (lit) {
        cv.fill(around, [&](double x, double y) { return coverage(lensSdf(x, y)); },
                [&](double x, double y) {
                    // Hot core in the middle of the bar, deeper red at the ends.
                    const double t = clamp01(1.0 - length((x - lens.cx()) / (w * 0.55), (y - lens.cy()) / (h * 0.9)));
                    return mix(hex(0xe42a12), hex(0xffc4a8), t * t);
                });
        innerEdge(cv, around, lensSdf, 0.0, 1.0, 0.0, hex(0xffffff, 0.35));
    } else {
        cv.fill(around, [&](double x, double y) { return coverage(lensSdf(x, y)); },
                [&](double, double y) { return mix(hex(0x4a140f), palette::ledRedOff, clamp01((y - lens.y0) / h)); });
        innerEdge(cv, around, lensSdf, 0.0, 1.2, 0.8, hex(0x000000, 0.55));
        // Small glint so the dark lens still looks like glass.
        fillSdf(cv, around, [&](double x, double y) {
            return sdRoundBox(x, y, {lens.x0 + 2.0, lens.y0 + 0.8, lens.x0 + 7.0, lens.y0 + 1.7}, 0.45);
        }, hex(0xffffff, 0.16));
    }
}

void drawLedOff(Canvas& cv) { drawLedKey(cv, false, false); }
void drawLedOn(Canvas& cv) { drawLedKey(cv, false, true); }
void drawLedOffPressed(Canvas& cv) { drawLedKey(cv, true, false); }
void drawLedOnPressed(Canvas& cv) { drawLedKey(cv, true, true); }

// ---- plain keys ----------------------------------------------------------------
void drawButtonUp(Canvas& cv) { drawKey(cv, false, g_seed); }
void drawButtonDown(Canvas& cv) { drawKey(cv, true, g_seed); }

// ---- transport keys ------------------------------------------------------------
enum class Symbol { kStop, kPlay, kPlaying };

void drawTransport(Canvas& cv, bool pressed, Symbol symbol) {
    const Box face = drawKey(cv, pressed, g_seed);
    const double cx = face.cx(), cy = face.cy() + 0.2;
    const Colour ink = pressed ? hex(0xb9bec4) : hex(0xdfe3e8);
    const Box clip = face;
    if (symbol == Symbol::kStop) {
        const Box sq{cx - 3.7, cy - 3.7, cx + 3.7, cy + 3.7};
        fillSdf(cv, clip, [&](double x, double y) { return sdRoundBox(x, y, sq.moved(0, 0.8), 1.0); },
                hex(0x000000, 0.45), 0.8);
        fillSdf(cv, clip, [&](double x, double y) { return sdRoundBox(x, y, sq, 1.0); }, ink);
        return;
    }
    // Play triangle pointing right, optically centred (nudged right).
    const double ax = cx - 3.3, bx = cx + 5.0;
    const auto tri = [&](double x, double y) {
        return sdTriangle(x, y, ax, cy - 4.8, bx, cy, ax, cy + 4.8) - 0.35;
    };
    if (symbol == Symbol::kPlaying) {
        fillSdf(cv, clip, tri, withAlpha(palette::playGreen, pressed ? 0.28 : 0.4), 4.0);
        fillSdf(cv, clip, tri, pressed ? hex(0x34d95a) : palette::playGreen);
        innerEdge(cv, clip, tri, 0.0, -1.0, 0.0, hex(0x0a5a20, 0.45));
    } else {
        fillSdf(cv, clip, [&](double x, double y) { return tri(x, y - 0.8); }, hex(0x000000, 0.45), 0.8);
        fillSdf(cv, clip, tri, ink);
    }
}

void drawStop(Canvas& cv) { drawTransport(cv, false, Symbol::kStop); }
void drawStopPressed(Canvas& cv) { drawTransport(cv, true, Symbol::kStop); }
void drawPlayOff(Canvas& cv) { drawTransport(cv, false, Symbol::kPlay); }
void drawPlayOffPressed(Canvas& cv) { drawTransport(cv, true, Symbol::kPlay); }
void drawPlayOn(Canvas& cv) { drawTransport(cv, false, Symbol::kPlaying); }
void drawPlayOnPressed(Canvas& cv) { drawTransport(cv, true, Symbol::kPlaying); }

// ---- round effect switches -------------------------------------------------------
// A domed cap inside a metal bezel with a light-pipe ring that glows in the
// colour of the switch's caption when the effect is on.
void drawEffectSwitch(Canvas& cv, const Colour* light) {
    const double cx = cv.width() * 0.5, cy = 13.5;
    const Box all = whole(cv);
    const bool on = light != nullptr;
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, cx, cy + 1.0, 12.6); },
            hex(0x000000, 0.55), 1.4);
    // Bezel.
    const auto bezel = [&](double x, double y) { return sdCircle(x, y, cx, cy, 12.6); };
    cv.fill(all, [&](double x, double y) { return coverage(bezel(x, y)); },
            [&](double, double y) { return mix(hex(0x3a3d42), hex(0x15161a), clamp01((y - 1.0) / 25.0)); });
    innerEdge(cv, all, bezel, 0.0, 1.0, 0.0, hex(0xffffff, 0.22));
    // Light pipe ring.
    const auto ring = [&](double x, double y) {
        const double d = sdCircle(x, y, cx, cy, 10.5);
        return (d < 0 ? -d : d) - 1.05;
    };
    if (on) {
        fillSdf(cv, all, ring, withAlpha(*light, 0.45), 2.6);
        fillSdf(cv, all, ring, mix(*light, hex(0xffffff), 0.35));
    } else {
        fillSdf(cv, all, ring, hex(0x0c0d0f));
        fillSdf(cv, all, [&](double x, double y) { return ring(x, y) + 0.5; }, hex(0x2b2e33));
    }
    // Cap.
    const double capY = on ? cy + 0.4 : cy;
    const auto cap = [&](double x, double y) { return sdCircle(x, y, cx, capY, 8.6); };
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, cx, capY + 0.8, 8.8); },
            hex(0x000000, 0.6), 1.0);
    const Colour capLight = on ? mix(hex(0x63676e), *light, 0.22) : hex(0x60646b);
    const Colour capDark = on ? mix(hex(0x25282c), *light, 0.12) : hex(0x2a2d32);
    cv.fill(all, [&](double x, double y) { return coverage(cap(x, y)); },
            [&](double x, double y) {
                // Dome: lit from the upper left, darker towards the lower right.
                const double t = clamp01(length(x - (cx - 3.2), y - (capY - 3.6)) / 13.0);
                return mix(capLight, capDark, t);
            });
    innerEdge(cv, all, cap, 0.0, 1.0, 0.0, hex(0xffffff, 0.18));
    innerEdge(cv, all, cap, 0.0, -1.2, 0.6, hex(0x000000, 0.35));
    if (on) {
        // Reflection of the lit ring on the cap's rim.
        cv.fill(all, [&](double x, double y) {
                    const double d = cap(x, y);
                    return coverage(d) * smoothstep(-3.5, 0.0, d) * 0.35;
                },
                [&](double, double) { return *light; });
    }
}

void drawSwitchOff(Canvas& cv) { drawEffectSwitch(cv, nullptr); }
void drawSwitchHighpass(Canvas& cv) { drawEffectSwitch(cv, &palette::lime); }
void drawSwitchLowpass(Canvas& cv) { drawEffectSwitch(cv, &palette::white); }
void drawSwitchReverb(Canvas& cv) { drawEffectSwitch(cv, &palette::aqua); }

// ---- master knob -----------------------------------------------------------------
// Static dial under the knob: a dark plate with the travel scale. The knob
// cap (radius 21 of 30) covers the middle, so the scale sits outside it.
void drawKnobFace(Canvas& cv) {
    const double c = cv.width() * 0.5;  // 29
    const Box all = whole(cv);
    const auto plate = [&](double x, double y) { return sdCircle(x, y, c, c, 28.7); };
    cv.fill(all, [&](double x, double y) { return coverage(plate(x, y)); },
            [&](double, double y) { return mix(hex(0x24272b), hex(0x101113), clamp01(y / 58.0)); });
    innerEdge(cv, all, plate, 0.0, 1.0, 0.6, hex(0xffffff, 0.16));
    // Travel: 11 ticks from -144 to +144 degrees, longer at both ends and the middle.
    for (int i = 0; i <= 10; ++i) {
        const double a = -0.8 * kPi + 1.6 * kPi * i / 10.0;
        const bool major = i == 0 || i == 5 || i == 10;
        const double r0 = major ? 22.7 : 23.6, r1 = 27.0;
        const double sx = sine(a), sy = -cosine(a);
        const double w = major ? 0.75 : 0.5;
        fillSdf(cv, all, [&](double x, double y) {
            return sdSegment(x, y, c + sx * r0, c + sy * r0, c + sx * r1, c + sy * r1) - w;
        }, major ? hex(0xe6eaee, 0.95) : hex(0xaab0b7, 0.75));
    }
    // Seat of the cap.
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, c, c, 21.8); }, hex(0x08090a, 0.9), 0.8);
}

// The turning cap: knurled skirt, satin top and a white pointer at twelve
// o'clock. Its shading is rotationally symmetric so it looks right at every
// angle; everything outside the skirt's soft shadow is transparent.
void drawKnobCap(Canvas& cv) {
    const double c = cv.width() * 0.5;  // 30
    const Box all = whole(cv);
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, c, c, 21.0); }, hex(0x000000, 0.6), 2.2);
    const auto skirt = [&](double x, double y) { return sdCircle(x, y, c, c, 20.8); };
    cv.fill(all, [&](double x, double y) { return coverage(skirt(x, y)); },
            [&](double x, double y) {
                const double a = arcTangent2(y - c, x - c);
                const double ridge = 0.5 + 0.5 * cosine(a * 36.0);
                return mix(hex(0x17191c), hex(0x3d4147), ridge * 0.85);
            });
    // Outer chamfer of the skirt.
    cv.fill(all, [&](double x, double y) {
                const double d = skirt(x, y);
                return coverage(d) * smoothstep(-1.6, -0.3, d);
            },
            [&](double, double) { return hex(0x000000, 0.45); });
    // Groove between skirt and top.
    fillSdf(cv, all, [&](double x, double y) { return sdCircle(x, y, c, c, 17.6); }, hex(0x0b0c0e));
    const auto top = [&](double x, double y) { return sdCircle(x, y, c, c, 16.6); };
    cv.fill(all, [&](double x, double y) { return coverage(top(x, y)); },
            [&](double x, double y) {
                // Concentric brushing: brightness varies with the radius only.
                const double r = length(x - c, y - c);
                const double rings = 0.55 * latticeNoise(static_cast<std::int64_t>(floorOf(r * 2.5)), 7, g_seed) +
                                     0.45 * valueNoise(r * 0.9, 3.0, g_seed);
                const Colour base = mix(hex(0x4a4f56), hex(0x33363b), clamp01(r / 16.6));
                return brighter(base, rings * 0.05);
            });
    // Soft chamfer ring at the rim of the top.
    cv.fill(all, [&](double x, double y) {
                const double d = top(x, y);
                return coverage(d) * smoothstep(-1.8, 0.0, d) * 0.55;
            },
            [&](double, double) { return hex(0x8c929a); });
    // Pointer: a dark slot with a white insert, from near the centre to the rim.
    const auto pointer = [&](double x, double y) { return sdSegment(x, y, c, c - 6.0, c, c - 15.0) - 1.15; };
    fillSdf(cv, all, [&](double x, double y) { return pointer(x, y) - 0.7; }, hex(0x000000, 0.55), 0.6);
    fillSdf(cv, all, pointer, hex(0xf4f4ef));
    // Index mark on the skirt, in line with the pointer.
    fillSdf(cv, all, [&](double x, double y) { return sdSegment(x, y, c, c - 18.4, c, c - 20.2) - 0.8; },
            hex(0xf4f4ef, 0.9));
}

// ---- background --------------------------------------------------------------------
void drawPanel(Canvas& cv) { drawBackground(cv); }

const std::vector<PictureRecipe> kPictures = {
    {"vexorback", 1001, 159, drawPanel},
    {"knobf", 58, 58, drawKnobFace},
    {"knobb", 60, 60, drawKnobCap},
    {"butup", 40, 22, drawButtonUp},
    {"butdown", 40, 22, drawButtonDown},
    {"ledoff", 40, 23, drawLedOff},
    {"ledon", 40, 23, drawLedOn},
    {"ledofon", 40, 23, drawLedOffPressed},
    {"ledonon", 40, 23, drawLedOnPressed},
    {"stopb", 43, 24, drawStop},
    {"stopbd", 43, 24, drawStopPressed},
    {"playboff", 43, 23, drawPlayOff},
    {"playboffd", 43, 24, drawPlayOffPressed},
    {"playbon", 43, 24, drawPlayOn},
    {"playbond", 43, 24, drawPlayOnPressed},
    {"butof", 27, 28, drawSwitchOff},
    {"buton", 27, 28, drawSwitchHighpass},
    {"butonc", 27, 28, drawSwitchLowpass},
    {"butonb", 27, 28, drawSwitchReverb},
};

} // namespace

double grain(double x, double y, std::uint64_t seed) {
    return latticeNoise(static_cast<std::int64_t>(floorOf(x)), static_cast<std::int64_t>(floorOf(y)), seed);
}

Box drawKey(Canvas& cv, bool pressed, std::uint64_t seed) {
    const double w = cv.width(), h = cv.height();
    const Box all{0, 0, w, h};
    // Pressed keys sit one pixel lower and cast almost no shadow.
    const Box body = pressed ? Box{1.0, 1.5, w - 1.0, h - 1.0} : Box{1.0, 0.5, w - 1.0, h - 2.0};
    const double radius = 4.0;
    fillSdf(cv, all, [&](double x, double y) { return sdRoundBox(x, y, body.moved(0, pressed ? 0.3 : 1.3), radius); },
            hex(0x000000, pressed ? 0.45 : 0.6), pressed ? 0.9 : 1.5);
    fillSdf(cv, all, [&](double x, double y) { return sdRoundBox(x, y, body, radius); }, palette::keyEdge);
    const Box face = body.inset(1.0);
    const auto faceSdf = [&](double x, double y) { return sdRoundBox(x, y, face, radius - 1.0); };
    const Colour top = pressed ? brighter(palette::keyTop, -0.16) : palette::keyTop;
    const Colour bottom = pressed ? brighter(palette::keyBottom, -0.12) : palette::keyBottom;
    cv.fill(all, [&](double x, double y) { return coverage(faceSdf(x, y)); },
            [&](double x, double y) {
                const double t = clamp01((y - face.y0) / face.height());
                return brighter(mix(top, bottom, t), grain(x, y, seed) * 0.012);
            });
    if (pressed) {
        innerEdge(cv, all, faceSdf, 0.0, 2.0, 1.2, hex(0x000000, 0.4));
        innerEdge(cv, all, faceSdf, 0.0, -1.0, 0.0, hex(0xffffff, 0.06));
    } else {
        innerEdge(cv, all, faceSdf, 0.0, 1.0, 0.0, hex(0xffffff, 0.24));
        innerEdge(cv, all, faceSdf, 0.0, -1.0, 0.0, hex(0x000000, 0.3));
        // Satin sheen on the upper half.
        cv.fill(all, [&](double x, double y) { return coverage(faceSdf(x, y)) * (1.0 - smoothstep(face.y0, face.cy(), y)); },
                [&](double, double) { return hex(0xffffff, 0.06); });
    }
    return face;
}

const std::vector<PictureRecipe>& editorPictures() { return kPictures; }

const PictureRecipe* findPicture(const char* name) {
    for (const auto& p : kPictures)
        if (std::strcmp(p.name, name) == 0) return &p;
    return nullptr;
}

Canvas renderPicture(const PictureRecipe& picture, int pixelsPerUnit) {
    Canvas cv(picture.width, picture.height, pixelsPerUnit);
    g_seed = hashString(picture.name);
    picture.draw(cv);
    return cv;
}

} // namespace pictures
