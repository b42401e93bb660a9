#include "preview.h"

#include "layout.h"
#include "png_writer.h"
#include "skin.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace pictures {
namespace {

using namespace layout;

constexpr int kPanelWidth = kWidth, kPanelHeight = kHeight, kGap = 6;

Colour argb(std::uint32_t c) { return hex(c & 0xffffffu, ((c >> 24) & 0xffu) / 255.0); }

// Rough metrics of the three faces, in fractions of the JUCE font height
// (ascent + descent): enough to place a box where the glyphs will be.
struct FaceMetrics {
    double emPerHeight, ascent, capHeight;  // ascent and capHeight in em
    double upper, lower, digit, space, other;  // advances in em
};

FaceMetrics metricsOf(Font f) {
    switch (f) {
        case Font::kBea: return {1.0 / 1.152, 0.932, 0.649, 0.62, 0.52, 0.58, 0.25, 0.30};
        case Font::kWacky: return {1.0, 1.0, 0.86, 0.70, 0.70, 0.70, 0.70, 0.70};
        case Font::kPlain:
        default: return {1.0 / 1.164, 0.928, 0.73, 0.68, 0.56, 0.64, 0.32, 0.45};
    }
}

double textWidth(const char* text, const FaceMetrics& m, double em) {
    double w = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c >= 'A' && c <= 'Z') w += m.upper;
        else if (c >= 'a' && c <= 'z') w += m.lower;
        else if (c >= '0' && c <= '9') w += m.digit;
        else if (c == ' ') w += m.space;
        else w += m.other;
    }
    return w * em;
}

// Box of the capitals of text in a label (5-pixel side border, 1-pixel top
// and bottom, vertically centred; squeezed to 70 % at most when too wide).
Box textBox(const char* text, const Bounds& b, Font font, double height, bool centred, bool labelBorder) {
    const FaceMetrics m = metricsOf(font);
    const double em = height * m.emPerHeight;
    const Box area = labelBorder ? Box{b.x + 5.0, b.y + 1.0, b.x + b.w - 5.0, b.y + b.h - 1.0}
                                 : boxXYWH(b.x, b.y, b.w, b.h);
    double w = textWidth(text, m, em);
    if (w > area.width()) w = area.width() > w * 0.7 ? area.width() : w * 0.7;
    const double x0 = centred ? area.cx() - w * 0.5 : area.x0;
    const double baseline = area.cy() - height * 0.5 + m.ascent * em;
    return {x0, baseline - m.capHeight * em, x0 + w, baseline};
}

void fillBox(Canvas& cv, const Box& b, const Colour& c) {
    cv.fill(b.inset(-0.5), [&](double x, double y) { return coverage(sdRoundBox(x, y, b, 0.0)); },
            [&](double, double) { return c; });
}

void outlineBox(Canvas& cv, const Box& b, const Colour& c) {
    cv.fill(b.inset(-1.0), [&](double x, double y) {
        const double d = sdRoundBox(x, y, b, 0.0);
        return coverage((d < 0 ? -d : d) - 0.5);
    }, [&](double, double) { return c; });
}

// What one preview panel shows.
struct PanelState {
    unsigned page;
    const char* activeTab;
    const char* catalogueTab;  // "KITS" or "LOOPS": the other is black
    bool partners;             // show the On partners instead of the Off buttons
    bool pressed;              // show pressed pictures
    double knob;               // knob position 0..1
};

void drawPanel(Canvas& out, int top, const PanelState& st, std::map<std::string, Canvas>& pics) {
    Canvas panel(kPanelWidth, kPanelHeight);
    // The editor paints the 1001-pixel background into 1000 pixels from its
    // first 1000 columns: one to one, the panel clips the rest.
    panel.drawCanvas(pics.at("vexorback"), 0, 0);
    panel.drawCanvas(pics.at("knobf"), kKnobFaceX, kKnobFaceY);
    const double angle = kKnobStartAngle + (kKnobEndAngle - kKnobStartAngle) * st.knob;
    panel.drawRotated(pics.at("knobb"), kKnobCapX, kKnobCapY, 30.0, 30.0, angle);

    for (const auto& button : kPictureButtons) {
        const bool toggle = button.bounds.w == 27;
        bool show = button.visibleAtStart;
        if (st.partners) {
            // Off buttons with an On partner are swapped for it.
            bool hasPartner = false;
            for (const auto& other : kPictureButtons)
                if (!other.visibleAtStart && other.bounds.y == button.bounds.y &&
                    (other.bounds.x - button.bounds.x) * (other.bounds.x - button.bounds.x) <= 1)
                    hasPartner = true;
            show = button.visibleAtStart ? !hasPartner : true;
        }
        if (!show) continue;
        const bool usePressed = st.pressed || (st.partners && toggle);
        const Canvas& img = pics.at(usePressed ? button.pressed : button.normal);
        const double sx = static_cast<double>(button.bounds.w) / img.width();
        const double sy = static_cast<double>(button.bounds.h) / img.height();
        const double s = sx < sy ? sx : sy;
        const int nw = static_cast<int>(floorOf(img.width() * s + 0.5));
        const int nh = static_cast<int>(floorOf(img.height() * s + 0.5));
        panel.drawCanvas(img, button.bounds.x + (button.bounds.w - nw) / 2, button.bounds.y + (button.bounds.h - nh) / 2, s);
    }

    for (const auto& c : kControls) {
        if (!(c.pages & st.page)) continue;
        if (c.text == nullptr) {
            outlineBox(panel, boxXYWH(c.bounds.x + 0.5, c.bounds.y + 0.5, c.bounds.w - 1.0, c.bounds.h - 1.0), argb(c.colour));
            continue;
        }
        const double h = c.bounds.h * 0.6 < 15.0 ? c.bounds.h * 0.6 : 15.0;
        fillBox(panel, textBox(c.text, c.bounds, Font::kPlain, h, true, false), argb(c.colour));
    }
    for (const auto& t : kTexts) {
        if (!(t.pages & st.page)) continue;
        std::uint32_t colour = t.colour;
        if (t.isTab) {
            const std::string name = t.text;
            colour = (name == st.activeTab || name == st.catalogueTab) ? kWhite : kBlack;
        }
        fillBox(panel, textBox(t.text, t.bounds, t.font, t.height, t.centred, true), argb(colour));
    }
    out.drawCanvas(panel, 0, top);
}


// WCAG relative luminance and contrast ratio (for the legibility report).
double luminance(const Colour& c) {
    const auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(double a, double b) { return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05); }

// Prints, for every label, the contrast of its text colour (both colours for
// tabs) against the darkest and the mean background under its text box.
void reportContrast(const Canvas& background) {
    std::printf("%-14s %-7s %8s %8s\n", "label", "colour", "mean", "worst");
    for (const auto& t : kTexts) {
        const Box b = textBox(t.text, t.bounds, t.font, t.height, t.centred, true);
        double sum = 0, lo = 1, hi = 0;
        int n = 0;
        for (int y = static_cast<int>(b.y0); y < static_cast<int>(b.y1 + 1); ++y)
            for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1 + 1); ++x) {
                const double l = luminance(background.get(x, y));
                sum += l;
                lo = l < lo ? l : lo;
                hi = l > hi ? l : hi;
                ++n;
            }
        const double mean = sum / n;
        const std::uint32_t colours[2] = {t.colour, kWhite};
        for (int k = 0; k < (t.isTab ? 2 : 1); ++k) {
            const double lt = luminance(argb(colours[k]));
            const double worst = contrast(lt, lt > mean ? hi : lo);
            std::printf("%-14s %06x  %8.2f %8.2f%s\n", t.text, static_cast<unsigned>(colours[k] & 0xffffffu),
                        contrast(lt, mean), worst, worst < 3.0 ? "  LOW" : "");
        }
    }
}

} // namespace

bool writePreview(const std::string& path, int scale, std::string& error) {
    std::map<std::string, Canvas> pics;
    for (const auto& picture : editorPictures()) pics.emplace(picture.name, renderPicture(picture));
    reportContrast(pics.at("vexorback"));

    const PanelState panels[] = {
        {kDisplay, "DISPLAY", "KITS", false, false, 0.67},
        {kMixer, "MIXER", "LOOPS", false, true, 0.0},
        {kFilter, "FILTER", "KITS", true, false, 1.0},
        {kReverb, "REVERB", "LOOPS", true, true, 0.5},
        {kKeyMap, "", "KITS", false, false, 0.25},
    };
    const int count = static_cast<int>(sizeof(panels) / sizeof(panels[0]));
    Canvas sheet(kPanelWidth, count * kPanelHeight + (count - 1) * kGap);
    sheet.fill({0, 0, static_cast<double>(sheet.width()), static_cast<double>(sheet.height())},
               [](double, double) { return 1.0; }, [](double, double) { return hex(0x808080); });
    for (int i = 0; i < count; ++i) drawPanel(sheet, i * (kPanelHeight + kGap), panels[i], pics);

    Canvas scaled(sheet.width() * scale, sheet.height() * scale);
    if (scale == 1) {
        scaled.drawCanvas(sheet, 0, 0);
    } else {
        // Nearest neighbour, so single pixels stay visible when inspecting.
        for (int y = 0; y < scaled.height(); ++y)
            for (int x = 0; x < scaled.width(); ++x) scaled.set(x, y, sheet.get(x / scale, y / scale));
    }
    return writePng(path, scaled.width(), scaled.height(), scaled.toRgba8(), error);
}

} // namespace pictures
