// Where the editor puts its components on the 997 x 159 panel. The
// background is drawn around these positions (frames, wells, caption
// plates) and the preview places the button pictures and label boxes here.
// Keep in step with the editor's resized().
#pragma once

#include <cstdint>

namespace pictures::layout {

// Pages of the display area; "always" components belong to every page.
enum Page : unsigned {
    kDisplay = 1u << 0,
    kMixer = 1u << 1,
    kFilter = 1u << 2,
    kReverb = 1u << 3,
    kKeyMap = 1u << 4,
    kAlways = 0x1fu,
};

struct Bounds {
    int x, y, w, h;
};

struct PictureButton {
    const char* id;
    Bounds bounds;
    const char* normal;   // picture file stem
    const char* pressed;
    bool visibleAtStart;
};

inline constexpr PictureButton kPictureButtons[] = {
    {"loopMenu", {34, 55, 40, 22}, "butup", "butdown", true},
    {"kitMenu", {34, 88, 40, 22}, "butup", "butdown", true},
    {"kitsPage", {174, 131, 40, 22}, "butup", "butdown", true},
    {"loopsPage", {240, 131, 40, 22}, "butup", "butdown", true},
    {"filterPage", {305, 131, 40, 22}, "butup", "butdown", true},
    {"reverbPage", {371, 131, 40, 22}, "butup", "butdown", true},
    {"mixerPage", {436, 131, 40, 22}, "butup", "butdown", true},
    {"displayPage", {502, 131, 40, 22}, "butup", "butdown", true},
    {"kitsUp", {561, 56, 40, 22}, "butup", "butdown", true},
    {"kitsDown", {561, 90, 40, 22}, "butup", "butdown", true},
    {"play", {639, 132, 45, 25}, "playboff", "playboffd", true},
    {"playing", {639, 132, 45, 25}, "playbon", "playbond", false},
    {"stop", {691, 132, 45, 25}, "stopb", "stopbd", true},
    {"keyboardOff", {763, 23, 40, 23}, "ledoff", "ledofon", true},
    {"keyboardOn", {763, 23, 40, 23}, "ledon", "ledonon", false},
    {"keymapOff", {815, 23, 40, 23}, "ledoff", "ledofon", true},
    {"keymapOn", {815, 23, 40, 23}, "ledon", "ledonon", false},
    {"latchOff", {867, 23, 40, 23}, "ledoff", "ledonon", true},
    {"latchOn", {867, 23, 40, 23}, "ledon", "ledonon", false},
    {"loopOff", {920, 23, 40, 23}, "ledoff", "ledonon", true},
    {"loopOn", {920, 23, 40, 23}, "ledon", "ledonon", false},
    {"hpf", {799, 88, 27, 28}, "butof", "buton", true},
    {"lpf", {851, 88, 27, 28}, "butof", "butonc", true},
    {"rev", {902, 88, 27, 28}, "butof", "butonb", true},
    {"bpmUp", {791, 131, 40, 22}, "butup", "butdown", true},
    {"bpmDown", {843, 131, 40, 22}, "butup", "butdown", true},
    {"syncOff", {896, 131, 40, 23}, "ledoff", "ledonon", true},
    {"syncOn", {895, 131, 40, 23}, "ledon", "ledonon", false},
};

// Fonts of the labels: the default sans ("plain"), the small caption face
// ("bea", Images/orbitronmedium.ttf) and the display face ("wacky",
// Images/arcade.ttf).
enum class Font { kPlain, kBea, kWacky };

constexpr std::uint32_t kBlack = 0xff000000u, kWhite = 0xffffffffu, kLime = 0xff00ff00u,
                        kAqua = 0xff00ffffu;

// A text the editor draws. Labels are left-justified inside a 5-pixel side
// border unless centred; tabs are black or white depending on the page.
struct Text {
    const char* text;
    Bounds bounds;
    Font font;
    double height;
    std::uint32_t colour;
    bool centred;
    unsigned pages;
    bool isTab;
};

inline constexpr Text kTexts[] = {
    {"LOOP PREVIEW", {652, 114, 70, 20}, Font::kPlain, 10, kBlack, false, kAlways, false},
    {"+   BPM   -", {803, 114, 80, 20}, Font::kPlain, 11, kBlack, false, kAlways, false},
    {"SYNC", {897, 114, 70, 20}, Font::kPlain, 10, kBlack, false, kAlways, false},
    {"KEYBOARD", {754, 5, 70, 20}, Font::kPlain, 10, kBlack, false, kAlways, false},
    {"KEYMAP", {812, 5, 70, 20}, Font::kPlain, 10, kBlack, false, kAlways, false},
    {"LATCH", {867, 5, 70, 20}, Font::kPlain, 10, kBlack, false, kAlways, false},
    {"LOOP", {921, 5, 70, 20}, Font::kPlain, 10, kBlack, false, kAlways, false},
    {"HIGHPASS", {781, 70, 70, 20}, Font::kPlain, 10, kLime, false, kAlways, false},
    {"LOWPASS", {835, 70, 70, 20}, Font::kPlain, 10, kWhite, false, kAlways, false},
    {"REVERB", {892, 70, 70, 20}, Font::kPlain, 10, kAqua, false, kAlways, false},
    {"KITS", {178, 96, 50, 20}, Font::kBea, 8, kBlack, false, kAlways, true},
    {"LOOPS", {237, 96, 50, 20}, Font::kBea, 8, kBlack, false, kAlways, true},
    {"FILTER", {303, 96, 50, 20}, Font::kBea, 8, kBlack, false, kAlways, true},
    {"REVERB", {365, 96, 50, 20}, Font::kBea, 8, kBlack, false, kAlways, true},
    {"MIXER", {436, 96, 50, 20}, Font::kBea, 8, kBlack, false, kAlways, true},
    {"DISPLAY", {496, 96, 50, 20}, Font::kBea, 8, kBlack, false, kAlways, true},
    {"Drum:", {183, 46, 50, 20}, Font::kBea, 10, kBlack, false, kDisplay, false},
    {"Style:", {154, 75, 100, 20}, Font::kBea, 10, kBlack, true, kDisplay, false},
    {"bpm", {497, 38, 40, 22}, Font::kBea, 9, kBlack, false, kDisplay, false},
    {"Tracks", {284, 40, 70, 20}, Font::kPlain, 10, kBlack, false, kFilter | kReverb, false},
    {"highpass", {437, 82, 70, 20}, Font::kPlain, 10, kWhite, false, kFilter, false},
    {"lowpass", {495, 82, 70, 20}, Font::kPlain, 10, kWhite, false, kFilter, false},
    {"103", {522, 37, 40, 22}, Font::kPlain, 10, kWhite, false, kDisplay, false},
    {"Muzenza 103", {290, 46, 250, 60}, Font::kWacky, 30, kBlack, false, kDisplay, false},
    {"Loop-12", {223, 46, 100, 20}, Font::kBea, 10, kWhite, false, kDisplay, false},
    {"SambaReg", {223, 75, 100, 20}, Font::kBea, 10, kWhite, false, kDisplay, false},
    {"1", {238, 80, 70, 20}, Font::kPlain, 8, kWhite, false, kMixer, false},
    {"2", {268, 80, 70, 20}, Font::kPlain, 8, kWhite, false, kMixer, false},
    {"3", {298, 80, 70, 20}, Font::kPlain, 8, kWhite, false, kMixer, false},
    {"4", {328, 80, 70, 20}, Font::kPlain, 8, kWhite, false, kMixer, false},
    {"5", {358, 80, 70, 20}, Font::kPlain, 8, kWhite, false, kMixer, false},
    {"6", {388, 80, 70, 20}, Font::kPlain, 8, kWhite, false, kMixer, false},
    {"7", {418, 80, 70, 20}, Font::kPlain, 8, kWhite, false, kMixer, false},
    {"8", {448, 80, 70, 20}, Font::kPlain, 8, kWhite, false, kMixer, false},
};

// Components that are not pictures or labels, drawn in the preview as
// outlines (sliders) or as centred button texts.
struct Control {
    const char* text;  // nullptr: slider outline only
    Bounds bounds;
    std::uint32_t colour;
    unsigned pages;
};

inline constexpr Control kControls[] = {
    {nullptr, {430, 35, 60, 60}, 0xffd3d3d3u, kFilter},   // high-pass knob
    {nullptr, {485, 35, 60, 60}, 0xffd3d3d3u, kFilter},   // low-pass knob
    {nullptr, {450, 37, 65, 65}, 0xffd3d3d3u, kReverb},   // reverb knob
    {nullptr, {248, 40, 15, 60}, 0xfff5deb3u, kMixer},    // track faders
    {nullptr, {278, 40, 15, 60}, 0xfff5deb3u, kMixer},
    {nullptr, {308, 40, 15, 60}, 0xfff5deb3u, kMixer},
    {nullptr, {338, 40, 15, 60}, 0xfff5deb3u, kMixer},
    {nullptr, {368, 40, 15, 60}, 0xfff5deb3u, kMixer},
    {nullptr, {398, 40, 15, 60}, 0xfff5deb3u, kMixer},
    {nullptr, {428, 40, 15, 60}, 0xfff5deb3u, kMixer},
    {nullptr, {458, 40, 15, 60}, 0xfff5deb3u, kMixer},
    {"3", {200, 60, 24, 20}, kBlack, kFilter | kReverb},  // per-track effect switches
    {"4", {260, 60, 24, 20}, kBlack, kFilter | kReverb},
    {"5", {320, 60, 24, 20}, kBlack, kFilter | kReverb},
    {"6", {380, 60, 24, 20}, kBlack, kFilter | kReverb},
    {"Surdo", {173, 70, 45, 20}, kBlack, kKeyMap},        // track buttons
    {"Bdrum", {219, 70, 45, 20}, kBlack, kKeyMap},
    {"Tamb", {265, 70, 45, 20}, kBlack, kKeyMap},
    {"PanL", {311, 70, 45, 20}, kBlack, kKeyMap},
    {"PanHi", {357, 70, 45, 20}, kBlack, kKeyMap},
    {"Shaker", {403, 70, 45, 20}, kBlack, kKeyMap},
    {"Cuica1", {449, 70, 45, 20}, kBlack, kKeyMap},
    {"Cuica2", {495, 70, 45, 20}, kBlack, kKeyMap},
    {"C3", {180, 46, 30, 20}, kWhite, kKeyMap},           // key buttons
    {"D3", {226, 46, 30, 20}, kWhite, kKeyMap},
    {"E3", {272, 46, 30, 20}, kWhite, kKeyMap},
    {"F3", {318, 46, 30, 20}, kWhite, kKeyMap},
    {"G3", {364, 46, 30, 20}, kWhite, kKeyMap},
    {"A3", {410, 46, 30, 20}, kWhite, kKeyMap},
    {"B3", {456, 46, 30, 20}, kWhite, kKeyMap},
    {"C4", {502, 46, 30, 20}, kWhite, kKeyMap},
};

// The master knob: face picture at (656, 36), cap picture at the slider's
// origin (655, 35); both centred on (685, 65).
constexpr int kKnobFaceX = 656, kKnobFaceY = 36, kKnobCapX = 655, kKnobCapY = 35;
constexpr double kKnobCentreX = 685.0, kKnobCentreY = 65.0;
// Default rotary travel of the slider: from 1.2 pi to 2.8 pi, clockwise
// from twelve o'clock, i.e. -144 to +144 degrees around the top.
constexpr double kKnobStartAngle = -0.8 * 3.14159265358979323846;
constexpr double kKnobEndAngle = 0.8 * 3.14159265358979323846;

} // namespace pictures::layout
