#include "canvas.h"

#include <cmath>

namespace pictures {

// ---- deterministic maths ---------------------------------------------------
double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
double clampTo(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }
double floorOf(double v) { return std::floor(v); }
double length(double x, double y) { return std::sqrt(x * x + y * y); }

double smoothstep(double edge0, double edge1, double v) {
    const double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

double sine(double radians) {
    // Reduce to [-pi, pi], then to [-pi/2, pi/2] by symmetry, then Taylor.
    const double twoPi = 2.0 * kPi;
    double r = radians - twoPi * floorOf(radians / twoPi + 0.5);
    if (r > kPi * 0.5) r = kPi - r;
    if (r < -kPi * 0.5) r = -kPi - r;
    const double r2 = r * r;
    double term = r, sum = r;
    for (int n = 1; n <= 9; ++n) {
        term = -term * r2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double cosine(double radians) { return sine(radians + kPi * 0.5); }

namespace {
double arcTangentPositive(double z) {  // z >= 0
    bool inverted = false;
    if (z > 1.0) {
        z = 1.0 / z;
        inverted = true;
    }
    // atan(z) = 2 atan(z / (1 + sqrt(1 + z^2))), applied twice: |z| <= 0.2.
    z = z / (1.0 + std::sqrt(1.0 + z * z));
    z = z / (1.0 + std::sqrt(1.0 + z * z));
    const double z2 = z * z;
    double term = z, sum = z;
    for (int n = 1; n <= 12; ++n) {
        term = -term * z2;
        sum += term / static_cast<double>(2 * n + 1);
    }
    sum *= 4.0;
    return inverted ? kPi * 0.5 - sum : sum;
}
} // namespace

double arcTangent2(double y, double x) {
    if (x == 0.0 && y == 0.0) return 0.0;
    if (x == 0.0) return y > 0.0 ? kPi * 0.5 : -kPi * 0.5;
    const double a = arcTangentPositive(std::fabs(y / x));
    if (x > 0.0) return y >= 0.0 ? a : -a;
    return y >= 0.0 ? kPi - a : -(kPi - a);
}

// ---- random numbers and noise ----------------------------------------------
namespace {
std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
} // namespace

std::uint64_t Rng::next() {
    state_ += 0x9e3779b97f4a7c15ull;
    return mix64(state_);
}

double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

std::uint64_t hashString(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

double latticeNoise(std::int64_t x, std::int64_t y, std::uint64_t seed) {
    const std::uint64_t h = mix64(seed ^ mix64(static_cast<std::uint64_t>(x) * 0x9e3779b97f4a7c15ull ^
                                               mix64(static_cast<std::uint64_t>(y) + 0x632be59bd9b4e019ull)));
    return static_cast<double>(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

double valueNoise(double x, double y, std::uint64_t seed) {
    const double fx = floorOf(x), fy = floorOf(y);
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    const double tx = x - fx, ty = y - fy;
    const double sx = tx * tx * (3.0 - 2.0 * tx), sy = ty * ty * (3.0 - 2.0 * ty);
    const double a = latticeNoise(ix, iy, seed), b = latticeNoise(ix + 1, iy, seed);
    const double c = latticeNoise(ix, iy + 1, seed), d = latticeNoise(ix + 1, iy + 1, seed);
    return lerp(lerp(a, b, sx), lerp(c, d, sx), sy);
}

// ---- colours ---------------------------------------------------------------
Colour hex(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xffu) / 255.0, ((rgb >> 8) & 0xffu) / 255.0, (rgb & 0xffu) / 255.0, alpha};
}

Colour mix(const Colour& a, const Colour& b, double t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

Colour withAlpha(Colour c, double alpha) {
    c.a = alpha;
    return c;
}

Colour brighter(Colour c, double amount) {
    const double target = amount >= 0.0 ? 1.0 : 0.0;
    const double t = amount >= 0.0 ? amount : -amount;
    c.r = lerp(c.r, target, t);
    c.g = lerp(c.g, target, t);
    c.b = lerp(c.b, target, t);
    return c;
}

// ---- shapes ----------------------------------------------------------------
Box boxXYWH(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }

double sdRoundBox(double px, double py, const Box& b, double radius) {
    const double hx = b.width() * 0.5 - radius, hy = b.height() * 0.5 - radius;
    const double qx = std::fabs(px - b.cx()) - hx, qy = std::fabs(py - b.cy()) - hy;
    const double ox = qx > 0.0 ? qx : 0.0, oy = qy > 0.0 ? qy : 0.0;
    const double inside = qx > qy ? qx : qy;
    return length(ox, oy) + (inside < 0.0 ? inside : 0.0) - radius;
}

double sdCircle(double px, double py, double cx, double cy, double radius) {
    return length(px - cx, py - cy) - radius;
}

double sdSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    const double denom = bax * bax + bay * bay;
    const double h = denom > 0.0 ? clamp01((pax * bax + pay * bay) / denom) : 0.0;
    return length(pax - bax * h, pay - bay * h);
}

double sdTriangle(double px, double py, double ax, double ay, double bx, double by,
                  double cx, double cy) {
    const double d = std::fmin(std::fmin(sdSegment(px, py, ax, ay, bx, by),
                                         sdSegment(px, py, bx, by, cx, cy)),
                               sdSegment(px, py, cx, cy, ax, ay));
    // Inside when the point is on the same side of all three edges.
    const double e0 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    const double e1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    const double e2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    const bool inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
    return inside ? -d : d;
}

double smoothUnion(double a, double b, double k) {
    const double h = clamp01(0.5 + 0.5 * (b - a) / k);
    return lerp(b, a, h) - k * h * (1.0 - h);
}

namespace {
// One pixel, in units, of the canvas being filled. At one pixel per unit
// every expression below reduces exactly to its plain form, so the pictures
// drawn at that scale keep their bytes.
double g_pixelsPerUnit = 1.0;
} // namespace

void setPixelsPerUnit(int pixelsPerUnit) { g_pixelsPerUnit = pixelsPerUnit; }

double coverage(double d) { return clamp01(0.5 - d * g_pixelsPerUnit); }

double softCoverage(double d, double blur) {
    if (blur <= 0.5 / g_pixelsPerUnit) return coverage(d);
    return 1.0 - smoothstep(-blur, blur, d);
}

// ---- canvas ----------------------------------------------------------------
Canvas::Canvas(int width, int height, int pixelsPerUnit)
    : w_(width), h_(height), s_(pixelsPerUnit), pw_(width * pixelsPerUnit), ph_(height * pixelsPerUnit),
      px_(static_cast<std::size_t>(pw_) * static_cast<std::size_t>(ph_) * 4, 0.0) {}

void Canvas::blend(int x, int y, const Colour& c, double cov) {
    if (x < 0 || y < 0 || x >= pw_ || y >= ph_) return;
    const double a = clamp01(c.a * cov);
    if (a <= 0.0) return;
    double* p = &px_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pw_) + static_cast<std::size_t>(x)) * 4];
    const double keep = 1.0 - a;
    p[0] = clamp01(c.r) * a + p[0] * keep;
    p[1] = clamp01(c.g) * a + p[1] * keep;
    p[2] = clamp01(c.b) * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

Colour Canvas::get(int x, int y) const {
    const double* p = &px_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pw_) + static_cast<std::size_t>(x)) * 4];
    if (p[3] <= 0.0) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Canvas::set(int x, int y, const Colour& c) {
    double* p = &px_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pw_) + static_cast<std::size_t>(x)) * 4];
    const double a = clamp01(c.a);
    p[0] = clamp01(c.r) * a;
    p[1] = clamp01(c.g) * a;
    p[2] = clamp01(c.b) * a;
    p[3] = a;
}

Colour Canvas::sample(double x, double y) const {
    // Bilinear on premultiplied values; pixel centres sit at +0.5.
    x -= 0.5;
    y -= 0.5;
    const double fx = floorOf(x), fy = floorOf(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = x - fx, ty = y - fy;
    Colour out{0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const int sx = ix + (k & 1), sy = iy + (k >> 1);
        if (sx < 0 || sy < 0 || sx >= pw_ || sy >= ph_) continue;
        const double wgt = ((k & 1) ? tx : 1.0 - tx) * ((k >> 1) ? ty : 1.0 - ty);
        const double* p = &px_[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(pw_) + static_cast<std::size_t>(sx)) * 4];
        out.r += p[0] * wgt;
        out.g += p[1] * wgt;
        out.b += p[2] * wgt;
        out.a += p[3] * wgt;
    }
    return out;
}

void Canvas::drawCanvas(const Canvas& src, double dx, double dy, double scale) {
    const int xa = static_cast<int>(floorOf(dx)), ya = static_cast<int>(floorOf(dy));
    const int xb = static_cast<int>(floorOf(dx + src.pw_ * scale)) + 1;
    const int yb = static_cast<int>(floorOf(dy + src.ph_ * scale)) + 1;
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            const double sx = (x + 0.5 - dx) / scale, sy = (y + 0.5 - dy) / scale;
            if (sx < 0 || sy < 0 || sx > src.pw_ || sy > src.ph_) continue;
            const Colour p = src.sample(sx, sy);
            if (p.a <= 0.0) continue;
            blend(x, y, {p.r / p.a, p.g / p.a, p.b / p.a, p.a}, 1.0);
        }
}

void Canvas::drawRotated(const Canvas& src, double dx, double dy, double pivotX, double pivotY,
                         double angle) {
    const double c = cosine(angle), s = sine(angle);
    const double reach = length(src.pw_, src.ph_);
    const double cx = dx + pivotX, cy = dy + pivotY;
    for (int y = static_cast<int>(floorOf(cy - reach)); y <= static_cast<int>(cy + reach); ++y)
        for (int x = static_cast<int>(floorOf(cx - reach)); x <= static_cast<int>(cx + reach); ++x) {
            const double ox = x + 0.5 - cx, oy = y + 0.5 - cy;
            // Inverse rotation maps the destination pixel back into src.
            const double sx = c * ox + s * oy + pivotX, sy = -s * ox + c * oy + pivotY;
            const Colour p = src.sample(sx, sy);
            if (p.a <= 0.0) continue;
            blend(x, y, {p.r / p.a, p.g / p.a, p.b / p.a, p.a}, 1.0);
        }
}

std::vector<std::uint8_t> Canvas::toRgba8() const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(pw_) * static_cast<std::size_t>(ph_) * 4);
    for (int y = 0; y < ph_; ++y)
        for (int x = 0; x < pw_; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pw_) + static_cast<std::size_t>(x)) * 4;
            const int a = static_cast<int>(floorOf(clamp01(px_[i + 3]) * 255.0 + 0.5));
            if (a == 0) continue;  // stays 0,0,0,0
            const double inv = 1.0 / px_[i + 3];
            for (int k = 0; k < 3; ++k)
                out[i + static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>(floorOf(clamp01(px_[i + static_cast<std::size_t>(k)] * inv) * 255.0 + 0.5));
            out[i + 3] = static_cast<std::uint8_t>(a);
        }
    return out;
}

} // namespace pictures
