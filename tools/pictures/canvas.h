// Drawing primitives of the picture generator.
//
// Every shape is a signed distance function in picture units (negative
// inside); the coverage of a pixel is taken from the distance at its centre,
// which gives anti-aliased edges without supersampling. A canvas may hold
// several pixels per unit (a picture drawn for a zoomed or high-resolution
// screen): the drawing code stays in units, and the edges stay one pixel
// soft. Colours are blended in floating
// point and rounded once when the picture is written.
//
// Determinism: the committed PNGs must come out byte-identical wherever the
// generator is built, so nothing here calls the C maths library's
// transcendental functions (their last bits differ between libraries). Sine,
// cosine and arctangent are our own polynomials built from +, -, *, / and
// sqrt, which IEEE 754 rounds identically everywhere (build with
// -ffp-contract=off so no compiler fuses them into FMAs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

constexpr double kPi = 3.14159265358979323846;

// ---- deterministic maths ---------------------------------------------------
double clamp01(double v);
double clampTo(double v, double lo, double hi);
double lerp(double a, double b, double t);
double smoothstep(double edge0, double edge1, double v);
double floorOf(double v);
double sine(double radians);
double cosine(double radians);
double arcTangent2(double y, double x);   // like atan2, result in (-pi, pi]
double length(double x, double y);

// ---- random numbers and noise ------------------------------------------------
// SplitMix64: tiny, seedable, identical on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();                     // [0, 1)
    double symmetric() { return uniform() * 2.0 - 1.0; }  // [-1, 1)
private:
    std::uint64_t state_;
};

std::uint64_t hashString(const std::string& s);
// Stateless lattice hash in [-1, 1], and smooth value noise built on it.
double latticeNoise(std::int64_t x, std::int64_t y, std::uint64_t seed);
double valueNoise(double x, double y, std::uint64_t seed);

// ---- colours ---------------------------------------------------------------
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;  // straight alpha, 0..1
};
Colour hex(std::uint32_t rgb, double alpha = 1.0);
Colour mix(const Colour& a, const Colour& b, double t);
Colour withAlpha(Colour c, double alpha);
Colour brighter(Colour c, double amount);  // amount in -1..1, towards white/black

// ---- signed distance shapes (pixels, negative inside) ---------------------
struct Box {
    double x0, y0, x1, y1;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    double cx() const { return (x0 + x1) * 0.5; }
    double cy() const { return (y0 + y1) * 0.5; }
    Box inset(double d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
    Box moved(double dx, double dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};
Box boxXYWH(double x, double y, double w, double h);

double sdRoundBox(double px, double py, const Box& b, double radius);
double sdCircle(double px, double py, double cx, double cy, double radius);
double sdSegment(double px, double py, double ax, double ay, double bx, double by);  // distance, >= 0
double sdTriangle(double px, double py, double ax, double ay, double bx, double by,
                  double cx, double cy);
double smoothUnion(double a, double b, double k);

// Pixel coverage of a shape edge from its distance: 1 inside, 0 outside, a
// one-pixel ramp across the edge. softCoverage spreads the ramp over +-blur.
// Both measure the ramp in pixels of the canvas being filled (see
// Canvas::fill), so an edge is as sharp at two pixels per unit as at one.
double coverage(double d);
double softCoverage(double d, double blur);

// Pixels per unit of the canvas being filled; Canvas::fill sets it.
void setPixelsPerUnit(int pixelsPerUnit);

// ---- canvas ----------------------------------------------------------------
class Canvas {
public:
    // width x height units of pixelsPerUnit x pixelsPerUnit pixels each.
    Canvas(int width, int height, int pixelsPerUnit = 1);
    int width() const { return w_; }    // in units
    int height() const { return h_; }
    int pixelsPerUnit() const { return s_; }
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }

    // Source-over blend of colour c at pixel (x, y) with extra opacity cov.
    // These four and the two drawing calls below work in pixels.
    void blend(int x, int y, const Colour& c, double cov);
    Colour get(int x, int y) const;        // straight alpha
    void set(int x, int y, const Colour& c);

    // Calls paint(px, py) -> Colour and shape(px, py) -> coverage for every
    // pixel centre inside the clip box, and blends the result. The clip box
    // and the points handed to shape and paint are in units.
    template <class Shape, class Paint>
    void fill(const Box& clip, Shape shape, Paint paint) {
        setPixelsPerUnit(s_);
        const double s = s_;
        const int xa = clampInt(static_cast<int>(floorOf(clip.x0 * s)), 0, pw_);
        const int ya = clampInt(static_cast<int>(floorOf(clip.y0 * s)), 0, ph_);
        const int xb = clampInt(static_cast<int>(floorOf(clip.x1 * s)) + 1, 0, pw_);
        const int yb = clampInt(static_cast<int>(floorOf(clip.y1 * s)) + 1, 0, ph_);
        for (int y = ya; y < yb; ++y)
            for (int x = xa; x < xb; ++x) {
                const double px = (x + 0.5) / s, py = (y + 0.5) / s;
                const double cov = shape(px, py);
                if (cov <= 0.0) continue;
                blend(x, y, paint(px, py), cov);
            }
    }

    // Draws another canvas with its top-left corner at (dx, dy), scaled by
    // scale (bilinear, used by the preview only).
    void drawCanvas(const Canvas& src, double dx, double dy, double scale = 1.0);
    // Draws src rotated by angle (radians, clockwise on screen) about its
    // point (pivotX, pivotY), which lands at (dx + pivotX, dy + pivotY).
    void drawRotated(const Canvas& src, double dx, double dy, double pivotX, double pivotY,
                     double angle);

    // 8-bit straight RGBA, rounded; fully transparent pixels become 0,0,0,0.
    std::vector<std::uint8_t> toRgba8() const;

private:
    static int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    Colour sample(double x, double y) const;  // bilinear, premultiplied result
    int w_, h_, s_, pw_, ph_;
    std::vector<double> px_;  // premultiplied RGBA
};

} // namespace pictures
