// The Ritmolux skin: palette, shared drawing helpers and the list of
// pictures the generator writes.
//
// To add a picture (for instance a 256 x 256 application icon), write a
// draw function and add a row to the table in skin.cpp; main.cpp writes
// every row.
#pragma once

#include "canvas.h"

#include <vector>

namespace pictures {

struct PictureRecipe {
    const char* name;  // file name without ".png"
    int width;
    int height;
    void (*draw)(Canvas&);
};

// The pictures the editor embeds, in a fixed order.
const std::vector<PictureRecipe>& editorPictures();
const PictureRecipe* findPicture(const char* name);
// Draws the picture at pixelsPerUnit pixels per unit: 1 for the committed
// pictures in Images/, 2 for their sharper twins in Images/2x/, which the
// editor draws on zoomed and high-resolution screens.
Canvas renderPicture(const PictureRecipe& picture, int pixelsPerUnit = 1);

// ---- palette ---------------------------------------------------------------
namespace palette {
inline const Colour graphiteTop = hex(0x2c2f34), graphiteBottom = hex(0x1c1e21);
inline const Colour silverTop = hex(0xd0d1cd), silverBottom = hex(0xb7b8b3);
inline const Colour lcd = hex(0x3a806e);          // mid tone: black and white text both read
inline const Colour lcdShadow = hex(0x275849);
inline const Colour keyTop = hex(0x5b5f66), keyBottom = hex(0x3c3f45);
inline const Colour keyEdge = hex(0x0b0c0e);
inline const Colour print = hex(0xb4b9bf);         // light legends on the dark tray
inline const Colour ledRed = hex(0xff3a22), ledRedOff = hex(0x3b100c);
inline const Colour playGreen = hex(0x42ff6e);
inline const Colour lime = hex(0x39ff3c), white = hex(0xeef4ff), aqua = hex(0x2ef3ff);
} // namespace palette

// ---- helpers shared by the pictures ----------------------------------------
// Solid fill of a distance shape.
template <class Sdf>
void fillSdf(Canvas& cv, const Box& clip, Sdf sdf, const Colour& c, double blur = 0.0) {
    cv.fill(clip, [&](double x, double y) { return softCoverage(sdf(x, y), blur); },
            [&](double, double) { return c; });
}

// Paints c over the part of the shape that the same shape moved by (dx, dy)
// does not cover: with (0, 1) the top rim catches light, with a blur and
// black it is an inner shadow.
template <class Sdf>
void innerEdge(Canvas& cv, const Box& clip, Sdf sdf, double dx, double dy, double blur,
               const Colour& c) {
    cv.fill(clip,
            [&](double x, double y) {
                return coverage(sdf(x, y)) * (1.0 - softCoverage(sdf(x - dx, y - dy), blur));
            },
            [&](double, double) { return c; });
}

// A push button body (keys, LED keys, transport keys) filling most of the
// picture; returns the face box so callers can put legends or LEDs on it.
Box drawKey(Canvas& cv, bool pressed, std::uint64_t seed);

// Fine grain added to a surface so large fills do not look flat.
double grain(double x, double y, std::uint64_t seed);

void drawBackground(Canvas& cv);

} // namespace pictures
