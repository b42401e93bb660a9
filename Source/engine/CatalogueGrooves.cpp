// The loop sets, written down as a percussion section would read them: one
// line per player, one symbol per sixteenth (twelve a bar on a triplet grid),
// bars separated by '|':
//
//     X accent   x stroke   o soft stroke   g ghost stroke   . rest
//
// Each part is one track; its players share a pocket, a few milliseconds
// ahead of or behind the beat, so the section breathes the same way every
// bar. The renderer adds the rest of the feel (the samba lilt, a little
// deterministic variation in touch and timing).

#include "engine/CatalogueContent.h"

namespace Catalogue
{
namespace
{
    using F = Feel;

    // Surdos that keep the low end on every beat: the low drum on one and
    // three, the answering drum on two and four (or the reverse).
    std::vector<GrooveScore> makeGrooves()
    {
        return {
        //======================================================================
        // Samba: think in 2/4. The low surdo marks the second beat of each
        // 2/4 bar, the higher one the first; tamborim on teleco-teco.
        { 25, "Samba Lento", "Samba", 76.0, 2, F::samba, "Lento", {
            { "Surdo", 4.0f, { { "Surdo",  "g...X...g...X...|g...X...g...X..x", 0.0f, -0.1f },
                               { "Surdo2", "X.......X.......|X.......X.......", -3.0f, 0.1f } } },
            { "Pand", 0.0f,  { { "PanL",   "x...X...x...X...|x...X...x...X...", -3.0f, 0.0f },
                               { "Pand1",  ".gxg.gxg.gxg.gxg|.gxg.gxg.gxg.gxX", -7.0f, 0.1f } } },
            { "Tamb", -2.0f, { { "Tamb",   "x.xx.x.x.x.x..x.|x.xx.x.x.x.x..x.", -6.0f, 0.3f } } },
            { "Ganza", -1.0f, { { "Shaker", "gxgXgxgXgxgXgxgX|gxgXgxgXgxgXgxgX", -10.0f, -0.3f } } },
            { "Agogo", 0.0f, { { "Agogo1", "x.x...x.x.x.....|x.x...x.x.x.....", -10.0f, 0.4f },
                               { "Agogo2", "....x.......x...|....x.......xx..", -10.0f, 0.4f } } },
            { "Cuica", 2.0f, { { "Cuica1", "..x...x...x...x.|..x...x...x.xx..", -8.0f, -0.4f } } } },
          "Cuica2", "Cuica2" },

        //======================================================================
        // Samba-reggae: straighter than samba. Caixa on the 3-3-4-3-3 accent
        // figure, repique and timbal answering, the third surdo cutting across.
        { 26, "Samba PA", "SambaPA", 100.0, 2, F::straight, "SPA", {
            { "Surdo", 3.0f, { { "Surdo",  "X.......X.......|X.......X.......", 0.0f, -0.1f },
                               { "Surdo2", "....X.......X...|....X.......X.x.", -2.0f, 0.1f } } },
            { "Dobra", 2.0f, { { "Cmar",   "..x.X..x..x.X...|..x.X..x..xxX.x.", -4.0f, 0.2f } } },
            { "Rep", -1.0f,  { { "Repiq",  "X..x..X...x.X...|X..x..X...XgXgX.", -7.0f, 0.3f } } },
            { "Caixa", -2.0f, { { "Caixa", "X.gX.gX.g.X.gX.g|X.gX.gX.g.X.gXgg", -5.0f, -0.25f } } },
            { "Timbal", 0.0f, { { "Timbal", "..X...X...X..X.X|..X.X.X...X..XXX", -5.0f, 0.4f } } },
            { "HiHat", -1.0f, { { "HHh",    "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxxXx", -12.0f, 0.2f } } } },
          "Hat", "Prato" },

        { 27, "Samba Reg", "SambaReg", 96.0, 2, F::straight, "SReg", {
            { "Surdos", 3.0f, { { "Surdo",  "X.......o.......|X.......o.......", 0.0f, -0.1f },
                                { "Surdo2", "....o.......X...|....o.......X...", -2.0f, 0.1f } } },
            { "Dobra", 2.0f, { { "Cmar",   "..x...x.x.x...x.|..x...x.x.x.x.x.", -4.0f, 0.2f } } },
            { "Caixa", -2.0f, { { "SDSam", "X.gX.gX.g.X.gX.g|X.gX.gX.g.X.gX.g", -7.0f, -0.25f } } },
            { "Rep", -1.0f,  { { "Repiq",  "X..x..X...x.X...|X..x..X...x.XxXx", -7.0f, 0.3f } } },
            { "Timbal", 0.0f, { { "Timbal", "..X...X...X..X.X|..X...X...X..X.X", -5.0f, 0.4f } } },
            { "Shaker", -1.0f, { { "Shaker", "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxxXx", -11.0f, -0.3f } } } },
          "Apito2", "Apito" },

        //======================================================================
        // Baiao: the zabumba's low stroke on one and on the last sixteenth of
        // the beat, a muted stroke on two; the bacalhau stick on the
        // off-beats; triangle muted-muted-open-muted.
        { 28, "Baiao 96", "Baiao", 96.0, 2, F::straight, "Baiao", {
            { "Zabumba", 3.0f, { { "BDIxexa", "X..xg...X..xg...|X..xg...X..xg.x.", 0.0f, 0.0f } } },
            { "Bacalh", 0.0f, { { "Madei",  "..x...x...x...x.|..x...x...x.x.x.", -9.0f, 0.2f } } },
            { "Triang", -1.0f, { { "HHh",   "xx.xxx.xxx.xxx.x|xx.xxx.xxx.xxx.x", -11.0f, 0.3f },
                                 { "HHb",   "..X...X...X...X.|..X...X...X...X.", -12.0f, 0.3f } } },
            { "Ganza", -1.0f, { { "Shaker", "gxXxgxXxgxXxgxXx|gxXxgxXxgxXxgxXx", -12.0f, -0.3f } } },
            { "Pand", 0.0f,  { { "PanL",   "X.......X.......|X.......X.....x.", -8.0f, -0.1f },
                               { "Pand1",  "..x...x...x...x.|..x...x...x...x.", -10.0f, -0.1f } } },
            { "Agogo", 0.0f, { { "Agogo2", "x..x..x.....x...|x..x..x...x.x...", -13.0f, 0.4f } } } },
          "Trilp", "TriFig" },

        //======================================================================
        { 29, "Batucada", "Samba", 136.0, 2, F::samba, "Batuc", {
            { "Surdos", 4.0f, { { "Surdo",  "g...X...g...X...|g...X...g...X...", 0.0f, -0.1f },
                                { "Surdo2", "X.......X.......|X.......X.......", -3.0f, 0.1f } } },
            { "Tercei", 2.0f, { { "Cmar",   "..x.X...x.x.X...|..x.X..x..x.X.x.", -4.0f, 0.2f } } },
            { "Caixa", -2.0f, { { "Caixa",  "XgxXXgxXXgxXXgxX|XgxXXgxXXgxXXgxX", -7.0f, -0.25f } } },
            { "Tamb", -2.0f, { { "Tamb",    "x.xx.x.x.x.x..x.|x.xx.x.xx.xx.x.x", -7.0f, 0.3f } } },
            { "Repiq", -1.0f, { { "Repiq",  "x.x.xx.xx.x.xx.x|x.x.xx.xX.X.X.XX", -9.0f, 0.35f } } },
            { "Choc", -1.0f, { { "Choc",    "gxgXgxgXgxgXgxgX|gxgXgxgXgxgXgxgX", -10.0f, -0.35f } } } },
          "Apito1", "Apito" },

        //======================================================================
        // Samba-funk: the samba section on a funk groove, surdo as the kick,
        // the snare on the backbeat with ghost strokes.
        { 30, "SambaFunk", "Funk", 100.0, 2, F::straight, "Funk", {
            { "Surdo", 2.0f, { { "Surdo",  "X..x..x...X..x..|X..x..x...X.....", 0.0f, 0.0f } } },
            { "Caixa", -1.0f, { { "SDSam", "..g.X..g.g..X.g.|..g.X..g.g..X..g", -6.0f, -0.1f } } },
            { "Tamb", -2.0f, { { "Tamb",   "x.xX.xx.x.xX.xx.|x.xX.xx.x.xX.x.x", -8.0f, 0.3f } } },
            { "Agogo", 0.0f, { { "Ago4",   "X..x..X...X.x...|X..x..X...X.x.x.", -9.0f, 0.4f } } },
            { "HiHat", -1.0f, { { "HiHat", "xxXxxxXxxxXxxx.x|xxXxxx.xxxXxxx.x", -12.0f, -0.3f },
                                { "OpenH", "..............x.|......x.......x.", -13.0f, -0.3f } } },
            { "Cuica", 2.0f, { { "Cuica2", "..........x.....|..x.......x.....", -9.0f, -0.4f } } } },
          "Claps", "Claps" },

        //======================================================================
        { 31, "PA 91", "SambaPA", 91.0, 2, F::straight, "PA91", {
            { "Surdos", 3.0f, { { "Surdo",  "X.......X.......|X.......X...x...", 0.0f, -0.1f },
                                { "Surdo2", "....X.......X...|....X.......X...", -2.0f, 0.1f } } },
            { "Dobra", 2.0f, { { "Cmar",   ".x.x..xx.x.x..x.|.x.x..xx.x.x..xx", -4.0f, 0.2f } } },
            { "Caixa", -2.0f, { { "Caixa", "X.gX.gX.g.X.gX.g|X.gX.gX.g.X.gX.g", -6.0f, -0.25f } } },
            { "Rep", -1.0f,  { { "Repiq",  "X..x..X...x.X...|X..x..X...x.XgXg", -7.0f, 0.3f } } },
            { "Timbal", 0.0f, { { "Timbal", "..X...X...X..X.X|..X...X...X..X.X", -5.0f, 0.4f },
                                { "Atabaq", "x...........x...|x.......x.......", -9.0f, 0.4f } } },
            { "HiHat", -1.0f, { { "HiHat",  "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxxXx", -12.0f, -0.2f } } } },
          "Timbal", "Timbau" },

        { 32, "PA 105", "SambaPA", 105.0, 2, F::straight, "PA105", {
            { "Surdos", 3.0f, { { "Surdo",  "....X.......X...|....X.......X...", 0.0f, -0.1f },
                                { "Surdo2", "X.......X.......|X.......X.....x.", -2.0f, 0.1f } } },
            { "Dobra", 2.0f, { { "Cmar",   "..x.X..x..x.X...|..x.X..x..x.Xx.x", -4.0f, 0.2f } } },
            { "Caixa", -2.0f, { { "SDSam", "X.gX.gX.g.X.gX.g|X.gX.gX.gXXgXXgg", -7.0f, -0.25f } } },
            { "Rep", -1.0f,  { { "Repiq",  "X..x..X...x.X...|X..x..X...XxX.X.", -7.0f, 0.3f } } },
            { "Timbal", 0.0f, { { "Timbal", "x.X...X...X..X.X|x.X...X.x.X..XXX", -6.0f, 0.4f } } },
            { "Agogo", -1.0f, { { "Agogo1", "x..x..x...x..x..|x..x..x...x..x..", -11.0f, -0.35f },
                                { "Agogo2", "..............x.|.............xx.", -11.0f, -0.35f } } } },
          "Repiq", "Repiq" },

        //======================================================================
        // Muzenza: the family of the recorded 103 set: low drum on one, the
        // answer on three, damped strokes between; bacurim on the off-beats.
        { 33, "Muzenza 121", "SambaReg", 121.0, 2, F::straight, "Muz121", {
            { "Surdo", 3.0f, { { "Surdo",  "X.......o.......|X.......o.......", 0.0f, -0.1f },
                               { "Surdo2", "....o.......X...|....o.......X.x.", -1.0f, 0.1f } } },
            { "Rep", -1.0f,  { { "Repiq",  "X..x..X...x.X...|X..x..X...XgXgX.", -7.0f, 0.3f } } },
            { "Caixa", -2.0f, { { "Caixa", "X.xX.xX.x.X.xX.x|X.xX.xX.xgX.xXxx", -6.0f, -0.25f } } },
            { "Timbal", 0.0f, { { "Timbal", "x.X...X...X..X.X|..X.x.X...X.xX.X", -5.0f, 0.4f } } },
            { "Bacurim", 1.0f, { { "Atabaq", "..x...x...x...x.|..x...x...x.x.X.", -6.0f, -0.35f } } },
            { "HiHat", -1.0f, { { "HiHat",  "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxx..", -12.0f, 0.2f },
                                { "OpenH",  "................|..............X.", -12.0f, 0.2f } } } },
          "Timbal", "Timbau" },

        { 34, "Muzenza 98", "SambaReg", 98.0, 2, F::straight, "Muz98", {
            { "Surdo", 3.0f, { { "Surdo",  "X.......X.......|X.......X.......", 0.0f, -0.1f },
                               { "Surdo2", "....X.......X...|....X.......X...", -2.0f, 0.1f } } },
            { "Rep", -1.0f,  { { "Repiq",  "X..x..X...x.X...|X.x.X..xX.x.X...", -7.0f, 0.3f } } },
            { "Caixa", -2.0f, { { "Caixa", "X.gX.gX.g.X.gX.g|X.gX.gX.g.X.gXgX", -6.0f, -0.25f } } },
            { "Timbal", 0.0f, { { "Timbal", "..X...X...X..X.X|..X...X..XX..X.X", -5.0f, 0.4f } } },
            { "Bacurim", 1.0f, { { "Cmar",  "..x...x...x...x.|..x...x...x.x.x.", -5.0f, -0.35f } } },
            { "HiHat", -1.0f, { { "HHixe",  "x.X.x.X.x.X.x.X.|x.X.x.X.x.X.x.X.", -12.0f, 0.2f } } } },
          "Apito2", "Apito" },

        { 35, "Muzenza 138", "SambaReg", 138.0, 2, F::straight, "Muz138", {
            { "Surdo", 3.0f, { { "Surdo",  "X...o...X...o...|X...o...X...o...", 0.0f, -0.1f },
                               { "Surdo2", "....x.x.....x.x.|....x.x.....xxx.", -3.0f, 0.1f } } },
            { "Rep", -1.0f,  { { "Repiq",  "X..x..X...x.X...|X..x..X...x.X.XX", -7.0f, 0.3f } } },
            { "Caixa", -2.0f, { { "SDSam", "X.gX.gX.g.X.gX.g|X.gX.gX.g.X.XXXX", -7.0f, -0.25f } } },
            { "Timbal", 0.0f, { { "Timbal", "..X...X...X..X.X|..X...X...X..X.X", -5.0f, 0.4f } } },
            { "Bacurim", 1.0f, { { "Atabaq", "..x...x...x...x.|..x...x...x...x.", -6.0f, -0.35f } } },
            { "HiHat", -1.0f, { { "HHh",    "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxxXx", -12.0f, 0.2f } } } },
          "Crash", "Crash" },

        //======================================================================
        // Maracatu de baque virado: alfaias on the marcacao ("hey, you there,
        // you there") against the virado; caixa on 3-3-2 accents over steady
        // sixteenths, tarol lighter, the gongue's ostinato, the mineiro.
        { 37, "Maracatu 120", "Maracatu", 120.0, 2, F::straight, "Mara", {
            { "Alfaia", 3.0f, { { "Alfaia", "X.......xx..xx..|X.......xx..xx..", 0.0f, -0.2f } } },
            { "Virado", 2.0f, { { "Alfaia", "..x..x.x..x..x..|..x..x.x..xx.xx.", -4.0f, 0.35f } } },
            { "Caixa", -1.0f, { { "Caixa",  "XggxggxgXggxggxg|XggxggxgXggxggxg", -6.0f, -0.3f } } },
            { "Tarol", -1.0f, { { "Snare",  "xgxgxgxgxgxgxgxg|xgxgxgxgxgxgXxXx", -11.0f, 0.2f } } },
            { "Gongue", 0.0f, { { "AgoLow", "X..x..x.x..x..x.|X..x..x.x..x..x.", -8.0f, 0.4f } } },
            { "Mineir", -1.0f, { { "Zab1",  "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxxXx", -12.0f, -0.4f } } } },
          "Apito2", "Apito" },

        { 38, "Maracatu 104", "Maracatu", 104.0, 2, F::straight, "Mara2", {
            { "Alfaia", 3.0f, { { "Alfaia", "X.....x.X.......|X.....x.X...x...", 0.0f, -0.2f } } },
            { "Virado", 2.0f, { { "Alfaia", "....x..xx.x.x..x|....x..xx.x.x.xx", -4.0f, 0.35f } } },
            { "Caixa", -1.0f, { { "Caixa",  "XggxggXgXggxggXg|XggxggXgXggxggXg", -6.0f, -0.3f } } },
            { "Tarol", -1.0f, { { "Snare",  "xgxgxgxgxgxgxgxg|xgxgxgxgxgxgXxXx", -11.0f, 0.2f } } },
            { "Gongue", 0.0f, { { "AgoLow", "X.x..x.x.x..x.x.|X.x..x.x.x..x.x.", -8.0f, 0.4f } } },
            { "Mineir", -1.0f, { { "Shaker", "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxxXx", -12.0f, -0.4f } } } },
          "Alfaia", "Alfaia" },

        //======================================================================
        // Bossa nova: the rim on the "Brazilian clave" (son clave with its
        // last stroke half a beat late), soft bass on one and three with a
        // pick-up, brush-like shaker and hat underneath.
        { 39, "Bossa 128", "Bossa", 128.0, 2, F::straight, "Bossa", {
            { "Bass", 2.0f,  { { "BDIxexa", "X......xX......x|X......xX......x", -2.0f, 0.0f } } },
            { "Rim", 0.0f,   { { "Clave",  "x.....x.....x...|....x.....x.....", -7.0f, 0.15f } } },
            { "Shaker", -1.0f, { { "Shaker", "gxgxgxgxgxgxgxgx|gxgxgxgxgxgxgxgx", -13.0f, -0.3f } } },
            { "HiHat", 0.0f, { { "HiHat",  "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.", -14.0f, 0.3f } } },
            { "Conga", 1.0f, { { "Conga1", "......x.......x.|......x...x...x.", -11.0f, -0.2f } } },
            { "Brush", 0.0f, { { "Snare",  "g.g.g.g.g.g.g.g.|g.g.g.g.g.g.g.g.", -16.0f, 0.1f } } } },
          "Clave", "Rim" },

        { 40, "Bossa 136", "Bossa", 136.0, 2, F::straight, "Bossa2", {
            { "Bass", 2.0f,  { { "BDIxexa", "X..xX..xX..xX..x|X..xX..xX..xX..x", -3.0f, 0.0f } } },
            { "Rim", 0.0f,   { { "Clave",  "....x.....x.....|x.....x.....x...", -7.0f, 0.15f } } },
            { "Brush", 0.0f, { { "Snare",  "gggxgggxgggxgggx|gggxgggxgggxgggx", -17.0f, 0.1f } } },
            { "HiHat", 0.0f, { { "HHh",    "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.", -14.0f, 0.3f } } },
            { "Caxixi", -1.0f, { { "Zab2", "..x...x...x...x.|..x...x...x...x.", -13.0f, -0.3f } } },
            { "Conga", 1.0f, { { "Conga2", "....x.......x...|....x.......x..x", -12.0f, -0.2f } } } },
          "BDIxexa", "Bass" },

        { 41, "Bossa 120", "Bossa", 120.0, 2, F::straight, "Bossa3", {
            { "Bass", 2.0f,  { { "BDIxexa", "X.......X.......|X.......X......x", -2.0f, 0.0f } } },
            { "Rim", 0.0f,   { { "Clave",  "x..x..x...x..x..|..x..x..x...x...", -8.0f, 0.15f } } },
            { "Shaker", -1.0f, { { "Shaker", "gxgxgxgxgxgxgxgx|gxgxgxgxgxgxgxgx", -13.0f, -0.3f } } },
            { "HiHat", 0.0f, { { "HHixe",  "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.", -15.0f, 0.3f } } },
            { "Open", 0.0f,  { { "OpenH",  "..o...o...o...o.|..o...o...o...o.", -19.0f, 0.3f } } },
            { "Bongo", 1.0f, { { "Bongo1", "......x.......x.|......x.....x.x.", -12.0f, -0.2f } } } },
          "Shaker", "Shaker" },

        { 42, "Bossa 140", "Bossa", 140.0, 2, F::straight, "Bossa4", {
            { "Bass", 2.0f,  { { "BDIxexa", "X..xX..xX..xX..x|X..xX..xX..xX..x", -3.0f, 0.0f } } },
            { "Rim", 0.0f,   { { "Clave",  "x..x..x...x..x..|..x..x...x..x...", -8.0f, 0.15f } } },
            { "HiHat", 0.0f, { { "HiHat",  "xgxgxgxgxgxgxgxg|xgxgxgxgxgxgxgxg", -13.0f, 0.3f } } },
            { "Brush", 0.0f, { { "Snare",  "..g...g...g...g.|..g...g...g.g.g.", -15.0f, 0.1f } } },
            { "Agogo", 0.0f, { { "Agogo1", "x.x..x.x.x..x.x.|x.x..x.x.x..x.x.", -15.0f, -0.35f } } },
            { "Choc", -1.0f, { { "Choc",   "gxgxgxgxgxgxgxgx|gxgxgxgxgxgxgxgx", -14.0f, -0.3f } } } },
          "Hat", "Prato" },

        //======================================================================
        // Forro of the North-east, faster than baiao and more driving.
        { 43, "RastaPe 132", "Forro", 132.0, 2, F::straight, "Rasta", {
            { "Zabumba", 3.0f, { { "BDIxexa", "X..Xg...X..Xg...|X..Xg...X..Xg.x.", 0.0f, 0.0f } } },
            { "Bacalh", 0.0f, { { "Madei",  "..x.x.x...x.x.x.|..x.x.x...x.x.x.", -10.0f, 0.2f } } },
            { "Triang", -1.0f, { { "HHh",   "xx.xxx.xxx.xxx.x|xx.xxx.xxx.xxx.x", -11.0f, 0.3f },
                                 { "HHb",   "..X...X...X...X.|..X...X...X...X.", -12.0f, 0.3f } } },
            { "Ganza", -1.0f, { { "Shaker", "xXxXxXxXxXxXxXxX|xXxXxXxXxXxXxXxX", -12.0f, -0.3f } } },
            { "Pand", 0.0f,  { { "PanL",   "X.......X.......|X.......X.......", -9.0f, -0.1f },
                               { "Pand1",  "gxgxgxgxgxgxgxgx|gxgxgxgxgxgxgxgx", -12.0f, -0.1f } } },
            { "Palmas", 1.0f, { { "Clap2", "....x.......x...|....x.......x...", -12.0f, 0.0f } } } },
          "HHb", "Triang" },

        { 44, "Xaxado 118", "Forro", 118.0, 2, F::straight, "Xaxado", {
            { "Zabumba", 3.0f, { { "BDIxexa", "X..xX..xX..xX..x|X..xX..xX..xX.xx", 0.0f, 0.0f } } },
            { "Bacalh", 0.0f, { { "Madei",  "..x...x...x...x.|..x...x...x.x.x.", -9.0f, 0.2f } } },
            { "Triang", -1.0f, { { "HHh",   "xxXxxxXxxxXxxxXx|xxXxxxXxxxXxxxXx", -11.0f, 0.3f } } },
            { "Caxixi", -1.0f, { { "Zab2",  "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.", -11.0f, -0.3f } } },
            { "Pand", 0.0f,  { { "PanL2",  "X.......X.......|X.......X...X...", -8.0f, -0.1f } } },
            { "Agogo", 0.0f, { { "AgoLow", "X...X...X...X...|X...X...X..XX...", -13.0f, 0.4f } } } },
          "Pand2", "Pand" },

        //======================================================================
        // The blocos afro: samba-reggae's family at other tempos.
        { 45, "Afro 144", "Afro", 144.0, 2, F::straight, "Afro144", {
            { "Surdos", 3.0f, { { "Surdo",  "X...X...X...X...|X...X...X...X...", 0.0f, -0.1f },
                                { "Surdo2", "..x...x...x...x.|..x...x...x.x.x.", -4.0f, 0.1f } } },
            { "Dobra", 2.0f, { { "Cmar",   ".x.x..x..x.x..x.|.x.x..x..x.xx.x.", -5.0f, 0.2f } } },
            { "Caixa", -2.0f, { { "Caixa", "X.gX.gX.g.X.gX.g|X.gX.gX.g.X.gX.g", -6.0f, -0.25f } } },
            { "Timbal", 0.0f, { { "Timbal", "..X...X...X..X.X|..X.X.X...X..XXX", -5.0f, 0.4f } } },
            { "Agogo", -1.0f, { { "Ago3",   "X.x.x..x.x.x..x.|X.x.x..x.x.x..xx", -12.0f, -0.35f } } },
            { "Xequer", -1.0f, { { "Zab1",  "gxgXgxgXgxgXgxgX|gxgXgxgXgxgXgxgX", -13.0f, 0.3f } } } },
          "Apito1", "Apito" },

        //======================================================================
        // Ijexa: a slow swaying 4/4 led by the agogo (high bell on one, the
        // and of one, two and its e, the and of three; low bell answering)
        // over three atabaques; xequere on the off-beats; no surdos.
        { 46, "Ijexa 103", "Ixexa", 103.0, 2, F::straight, "Ijexa", {
            { "Agogo", 0.0f, { { "Agogo1", "x.x.xx...x......|x.x.xx...x......", -4.0f, 0.3f },
                               { "Agogo2", ".......x...x.x..|.......x...x.x..", -4.0f, 0.3f } } },
            { "Rum", 3.0f,   { { "Atabaq", "X.....x.X..x.x..|X.....x.X..x.xx.", -1.0f, -0.2f } } },
            { "Rumpi", 1.0f, { { "Agui1",  "..x..x....x..x..|..x..x....x..x..", -5.0f, 0.0f } } },
            { "Le", 0.0f,    { { "Agui2",  "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.", -8.0f, 0.2f } } },
            { "Xequer", -1.0f, { { "Zab1",  "g.X.g.X.g.X.g.X.|g.X.g.X.g.X.g.X.", -7.0f, -0.4f } } },
            { "HiHat", 0.0f, { { "HHixe",  "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.", -15.0f, 0.4f } } } },
          "AgoIxe", "AgoIxe" },

        { 47, "Ijexa 96", "Ixexa", 96.0, 2, F::straight, "Ijexa2", {
            { "Agogo", 0.0f, { { "AgoIxe", "x.x.xx...x......|x.x.xx...x......", -4.0f, 0.3f },
                               { "Agogo2", ".......x...x.x..|.......x...x.x..", -5.0f, 0.3f } } },
            { "Rum", 3.0f,   { { "Atabaq", "X..x..x.X.......|X..x..x.X...x.x.", -1.0f, -0.2f } } },
            { "Rumpi", 1.0f, { { "Agui1",  "....x..x....x..x|....x..x....x..x", -5.0f, 0.0f } } },
            { "Le", 0.0f,    { { "Agui2",  "x.xxx.xxx.xxx.xx|x.xxx.xxx.xxx.xx", -9.0f, 0.2f } } },
            { "Xequer", -1.0f, { { "Zab1",  "g.X.g.X.g.X.g.X.|g.X.g.X.g.X.g.X.", -7.0f, -0.4f } } },
            { "Bumbo", 3.0f, { { "BDIxexa", "X.......x.......|X.......x..x....", -6.0f, 0.0f } } } },
          "Atabaq", "Atabaq" },

        { 48, "Afro 133", "Afro", 133.0, 2, F::straight, "Afro133", {
            { "Surdos", 3.0f, { { "Surdo",  "X.......X.......|X.......X.......", 0.0f, -0.1f },
                                { "Surdo2", "....X.......X...|....X.......X.X.", -2.0f, 0.1f } } },
            { "Dobra", 2.0f, { { "Cmar",   "..x.x..x..x.x...|..x.x..x..x.xx..", -4.0f, 0.2f } } },
            { "Caixa", -2.0f, { { "SDSam", "X.gX.gX.g.X.gX.g|X.gX.gX.g.X.gX.g", -7.0f, -0.25f } } },
            { "Rep", -1.0f,  { { "Repiq",  "X..x..X...x.X...|XxXx..X...x.X...", -7.0f, 0.3f } } },
            { "Agogo", -1.0f, { { "Agogo1", "x..x..x...x..x..|x..x..x...x..x..", -10.0f, -0.35f },
                                { "Agogo2", "..............x.|..........x...x.", -10.0f, -0.35f } } },
            { "Choc", -1.0f, { { "Choc",   "gxgXgxgXgxgXgxgX|gxgXgxgXgxgXgxgX", -13.0f, 0.35f } } } },
          "Agogo1", "Agogo" },

        { 49, "Afro 102", "Afro", 102.0, 2, F::straight, "Afro102", {
            { "Surdos", 3.0f, { { "Surdo",  "X.....x.X.......|X.....x.X.......", 0.0f, -0.1f },
                                { "Surdo2", "....X.......X...|....X.......X...", -2.0f, 0.1f } } },
            { "Dobra", 2.0f, { { "Cmar",   ".x.x..x..x.x..x.|.x.x..x..x.x..xx", -4.0f, 0.2f } } },
            { "Timbal", 0.0f, { { "Timbal", "..X...X...X..X.X|..X...X...X..X.X", -5.0f, 0.4f },
                                { "Atabaq", "x.......x.......|x.......x...x...", -9.0f, 0.4f } } },
            { "Rep", -1.0f,  { { "Repiq",  "X..x..X...x.X...|X..x..X...x.XgXg", -7.0f, 0.3f } } },
            { "Caixa", -2.0f, { { "Caixa", "X.gX.gX.g.X.gX.g|X.gX.gX.g.X.gX.g", -6.0f, -0.25f } } },
            { "Xequer", -1.0f, { { "Zab1",  "g.X.g.X.g.X.g.X.|g.X.g.X.g.X.g.X.", -10.0f, -0.4f } } } },
          "Zab1", "Xequer" },

        { 50, "AfroIjexa", "Ixexa", 110.0, 2, F::straight, "AfroIjx", {
            { "Agogo", 0.0f, { { "Agogo1", "x.x.xx...x......|x.x.xx...x......", -5.0f, 0.3f },
                               { "Agogo2", ".......x...x.x..|.......x...x.x..", -5.0f, 0.3f } } },
            { "Surdos", 3.0f, { { "Surdo",  "X.......X.......|X.......X.......", 0.0f, -0.1f },
                                { "Surdo2", "......x.....x...|......x.....x.x.", -3.0f, 0.1f } } },
            { "Rum", 3.0f,   { { "Atabaq", "X.....x.X..x.x..|X.....x.X..x.x..", -3.0f, -0.2f } } },
            { "Le", 0.0f,    { { "Agui2",  "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.", -9.0f, 0.2f } } },
            { "Timbal", 0.0f, { { "Timbal", "..x..x....x..x..|..x..x....x..xX.", -8.0f, 0.4f } } },
            { "Xequer", -1.0f, { { "Zab1",  "g.X.g.X.g.X.g.X.|g.X.g.X.g.X.g.X.", -8.0f, -0.4f } } } },
          "Timbal", "Timbal" },

        //======================================================================
        // Samba de roda: pandeiro, atabaque, hand claps on 3-3-2 in each 2/4
        // bar, the prato-e-faca scrape.
        { 51, "SambaRoda", "Samba", 104.0, 2, F::samba, "Roda", {
            { "Pand", 0.0f,  { { "PanL",   "x...X...x...X...|x...X...x...X...", -3.0f, 0.0f },
                               { "Pand1",  ".gxg.gxg.gxg.gxg|.gxg.gxg.gxg.gxg", -8.0f, 0.1f },
                               { "PanHi",  "......X.......X.|......X.......X.", -9.0f, 0.1f } } },
            { "Atabaq", 2.0f, { { "Atabaq", "X.x..xX.X.x..xX.|X.x..xX.X.x..xXx", -3.0f, -0.2f } } },
            { "Palmas", 1.0f, { { "Claps", "X..x..x.X..x..x.|X..x..x.X..x..x.", -6.0f, 0.0f } } },
            { "Prato", -1.0f, { { "Reco",  "x.xXx.xXx.xXx.xX|x.xXx.xXx.xXx.xX", -11.0f, 0.35f } } },
            { "Agogo", 0.0f, { { "Ago3",   "x.x...x.x.x...x.|x.x...x.x.x...x.", -12.0f, -0.35f } } },
            { "Ganza", -1.0f, { { "Shaker", "gxgXgxgXgxgXgxgX|gxgXgxgXgxgXgxgX", -13.0f, 0.3f } } } },
          "Claps", "Palmas" },

        //======================================================================
        // Umbanda: a 12/8 toque on the triplet grid under the seven-stroke
        // bell; claps on the dotted-quarter beats.
        { 52, "Umbanda 92", "Afro", 92.0, 2, F::straight, "Umbanda", {
            { "Agogo", 0.0f, { { "Agogo1", "x.x.xx.x.x.x|x.x.xx.x.x.x", -5.0f, 0.3f } } },
            { "Rum", 3.0f,   { { "Atabaq", "X..x.xX..x..|X..x.xX..x.x", -1.0f, -0.2f } } },
            { "Rumpi", 1.0f, { { "Agui1",  "..x..x..x..x|..x..x..x..x", -5.0f, 0.0f } } },
            { "Le", 0.0f,    { { "Agui2",  ".xx.xx.xx.xx|.xx.xx.xx.xx", -9.0f, 0.2f } } },
            { "Palmas", 1.0f, { { "Claps", "x..x..x..x..|x..x..x..x..", -8.0f, 0.0f } } },
            { "Xequer", -1.0f, { { "Zab1",  "X.xX.xX.xX.x|X.xX.xX.xX.x", -12.0f, -0.4f } } } },
          "Agui1", "Aguidav" },

        //======================================================================
        // Cuban styles lock to the clave. Bolero: slow, soft bongo, maracas,
        // guiro and a 2-3 son clave.
        { 53, "Bolero 80", "Bolero", 80.0, 2, F::straight, "Bolero", {
            { "Bongo", 0.0f, { { "BongoHi", "x.g.x.g.x.g.x.g.|x.g.x.g.x.g.x.g.", -10.0f, 0.2f },
                               { "Bongo2", "............X...|............X...", -6.0f, 0.2f },
                               { "Bongo1", "..............X.|..........X...X.", -6.0f, 0.2f } } },
            { "Conga", 1.0f, { { "Conga2", "....x...........|....x...........", -10.0f, -0.2f },
                               { "Conga1", "............X.X.|............X.X.", -6.0f, -0.2f } } },
            { "Maraca", -1.0f, { { "Shaker", "X.x.X.x.X.x.X.x.|X.x.X.x.X.x.X.x.", -12.0f, -0.4f } } },
            { "Guiro", 0.0f, { { "Guiro",  "X.xxX.x.X.xxX.x.|X.xxX.x.X.xxX.x.", -12.0f, 0.4f } } },
            { "Clave", 0.0f, { { "Clave",  "....x...x.......|x.....x.....x...", -8.0f, 0.0f } } },
            { "Bombo", 2.0f, { { "BDIxexa", "X......xX.......|X......xX.......", -8.0f, 0.0f } } } },
          "Castan", "Castan" },

        { 54, "Bolero 88", "Bolero", 88.0, 2, F::straight, "Bolero2", {
            { "Bongo", 0.0f, { { "BongoHi", "x.gxx.gxx.gxx.gx|x.gxx.gxx.gxx.gx", -11.0f, 0.2f },
                               { "Bongo2", "............X...|............X...", -6.0f, 0.2f },
                               { "Bongo1", "..............x.|..............x.", -7.0f, 0.2f } } },
            { "Conga", 1.0f, { { "Conga2", "....X...........|....X...........", -8.0f, -0.2f },
                               { "Conga1", "............X.X.|............X.X.", -6.0f, -0.2f } } },
            { "Maraca", -1.0f, { { "Shaker", "xgxgxgxgxgxgxgxg|xgxgxgxgxgxgxgxg", -12.0f, -0.4f } } },
            { "Guiro", 0.0f, { { "Guiro",  "X.x.X.xxX.x.X.xx|X.x.X.xxX.x.X.xx", -12.0f, 0.4f } } },
            { "Clave", 0.0f, { { "Clave",  "x.....x.....x...|....x...x.......", -8.0f, 0.0f } } },
            { "Casc", 0.0f,  { { "Casc",   "x...x...x...x...|x...x...x...x...", -15.0f, 0.3f } } } },
          "Guiro", "Guiro" },

        // Salsa on a 2-3 clave: the bell on the beats, the conga tumbao (slap
        // on two, open tones on four and its and), cascara on the shell.
        { 55, "Salsa 180", "Salsa", 180.0, 2, F::straight, "Salsa", {
            { "Conga", 0.0f, { { "Conga2", "g.g.X.g.g.g...g.|g.g.X.g.g.g...g.", -6.0f, -0.25f },
                               { "Conga1", "............X.X.|............X.X.", -4.0f, -0.25f } } },
            { "Campan", -1.0f, { { "AgoLow", "X...x...X...x...|X...x...X...x...", -9.0f, 0.3f } } },
            { "Casc", -1.0f, { { "Casc",   "x...x...x.x...x.|x...x.x...x...x.", -9.0f, 0.4f } } },
            { "Clave", 0.0f, { { "Clave",  "....x...x.......|x.....x.....x...", -6.0f, 0.0f } } },
            { "Guiro", 0.0f, { { "Guiro",  "X.xxX.xxX.xxX.xx|X.xxX.xxX.xxX.xx", -12.0f, -0.4f } } },
            { "Bongo", 0.0f, { { "BongoHi", "x.g.x.g.x.g.x.g.|x.g.x.g.x.g.x.g.", -11.0f, 0.2f },
                               { "Bongo1", "..............X.|..............X.", -8.0f, 0.2f } } } },
          "Crash", "Crash" },

        // Son montuno on a 3-2 son clave: bongo martillo (open tone of the
        // macho on four, the hembra on its and), maracas, guiro, tumbao.
        { 56, "SonMontuno", "Son", 104.0, 2, F::straight, "Son", {
            { "Clave", 0.0f, { { "Clave",  "x.....x.....x...|....x...x.......", -5.0f, 0.0f } } },
            { "Bongo", 0.0f, { { "BongoHi", "x.g.x.g.x.g.....|x.g.x.g.x.g.....", -9.0f, 0.2f },
                               { "Bongo2", "............X...|............X...", -6.0f, 0.2f },
                               { "Bongo1", "..............x.|..............x.", -6.0f, 0.2f } } },
            { "Tumbao", 1.0f, { { "Conga2", "....X...........|....X...........", -8.0f, -0.25f },
                                { "Conga1", "............X.X.|............X.X.", -6.0f, -0.25f } } },
            { "Maraca", -1.0f, { { "Shaker", "X.x.X.x.X.x.X.x.|X.x.X.x.X.x.X.x.", -12.0f, -0.4f } } },
            { "Guiro", 0.0f, { { "Guiro",  "X.xxX.xxX.xxX.xx|X.xxX.xxX.xxX.xx", -11.0f, 0.4f } } },
            { "Campan", -1.0f, { { "AgoLow", "X...x.x.X...x.x.|X.x.x.x.X.x.x.x.", -14.0f, 0.3f } } } },
          "Clave", "Clave" },

        //======================================================================
        // Capoeira: each toque is the berimbau's ostinato (chi = the coin's
        // buzz, dom = open low string, dim = coin pressed, a tone higher),
        // with pandeiro, atabaque, agogo, reco-reco and claps.
        { 57, "Angola 70", "Capoeira", 70.0, 1, F::samba, "Angola", {
            { "Berimb", 0.0f, { { "BerimChi", "xx......xx......", -5.0f, 0.0f },
                                { "Berim1", "..X.......X.....", -2.0f, 0.0f },
                                { "Berim2", "....X.......X...", -2.0f, 0.0f },
                                { "Zab2",   "......g.......g.", -12.0f, 0.1f } } },
            { "Pand", 0.0f,  { { "PanCap", "X..x..x.X..x..x.", -6.0f, 0.3f } } },
            { "Atabaq", 2.0f, { { "Atabaq", "X...x.x.X...x.x.", -4.0f, -0.3f } } },
            { "Agogo", 0.0f, { { "Ago3",   "x.x.....x.x.....", -10.0f, 0.4f },
                               { "Agogo2", "....x.......x...", -10.0f, 0.4f } } },
            { "Reco", -1.0f, { { "Reco",   "..x...x...x...x.", -11.0f, -0.4f } } },
            { "Palmas", 1.0f, { { "Claps", "....x.......x...", -11.0f, 0.0f } } } },
          "Berim1", "Berimb" },

        { 58, "Cavalaria", "Capoeira", 112.0, 2, F::straight, "Caval", {
            { "Berimb", 0.0f, { { "Berim1", "X.xxX.xxX.xxX...|X.xxX.xxX.xxX...", -2.0f, 0.0f },
                                { "BerimChi", ".............x..|.............x..", -5.0f, 0.0f },
                                { "Berim2", "..............x.|............x.x.", -3.0f, 0.0f } } },
            { "Pand", 0.0f,  { { "PanCap", "X.xxX.xxX.xxX.xx|X.xxX.xxX.xxX.xx", -7.0f, 0.3f } } },
            { "Atabaq", 2.0f, { { "Atabaq", "X...X...X...X.x.|X...X...X...X.xx", -4.0f, -0.3f } } },
            { "Agogo", 0.0f, { { "Ago3",   "x.x.....x.x.....|x.x.....x.x.....", -10.0f, 0.4f },
                               { "Agogo2", "....x.......x...|....x.......x...", -10.0f, 0.4f } } },
            { "Reco", -1.0f, { { "Reco",   "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.", -12.0f, -0.4f } } },
            { "Palmas", 1.0f, { { "Claps", "....x.......x...|....x.......x...", -11.0f, 0.0f } } } },
          "Berim2", "Berim2" },

        { 59, "SaoBento Gr", "Capoeira", 126.0, 2, F::straight, "SBGrand", {
            { "Berimb", 0.0f, { { "BerimChi", "xx......xx......|xx......xx......", -5.0f, 0.0f },
                                { "Berim1", "..x.......x.....|..x.......x...x.", -2.0f, 0.0f },
                                { "Berim2", "....x.x.....x.x.|....x.x.....x...", -2.0f, 0.0f } } },
            { "Pand", 0.0f,  { { "PanCap", "X.xxX.x.X.xxX.x.|X.xxX.x.X.xxX.x.", -7.0f, 0.3f } } },
            { "Atabaq", 2.0f, { { "Atabaq", "X..x..x.X..x..x.|X..x..x.X..x..x.", -4.0f, -0.3f } } },
            { "Agogo", 0.0f, { { "Ago3",   "x.x.x...x.x.x...|x.x.x...x.x.x...", -10.0f, 0.4f },
                               { "Agogo2", "......x.......x.|......x.......x.", -10.0f, 0.4f } } },
            { "Reco", -1.0f, { { "Reco",   "xxX.xxX.xxX.xxX.|xxX.xxX.xxX.xxX.", -12.0f, -0.4f } } },
            { "Palmas", 1.0f, { { "Claps", "....x.x.....x.x.|....x.x.....x.x.", -11.0f, 0.0f } } } },
          "BerimChi", "Chi" },

        { 60, "SaoBento Pq", "Capoeira", 92.0, 2, F::samba, "SBPeq", {
            { "Berimb", 0.0f, { { "BerimChi", "xx......xx......|xx......xx......", -5.0f, 0.0f },
                                { "Berim2", "..X.......X.....|..X.......X.....", -2.0f, 0.0f },
                                { "Berim1", "....X.......X...|....X.......X.x.", -2.0f, 0.0f } } },
            { "Pand", 0.0f,  { { "PanCap", "X.x..xX.X.x..xX.|X.x..xX.X.x..xX.", -6.0f, 0.3f } } },
            { "Atabaq", 2.0f, { { "Atabaq", "X.x.X...X.x.X...|X.x.X...X.x.X.x.", -4.0f, -0.3f } } },
            { "Agogo", 0.0f, { { "Ago3",   "x.x.....x.x.....|x.x.....x.x.....", -10.0f, 0.4f },
                               { "Agogo2", "....x.x.....x.x.|....x.x.....x.x.", -10.0f, 0.4f } } },
            { "Reco", -1.0f, { { "Reco",   "x.xxx.xxx.xxx.xx|x.xxx.xxx.xxx.xx", -12.0f, -0.4f } } },
            { "Palmas", 1.0f, { { "Claps", "....x.......x...|....x.......x...", -11.0f, 0.0f } } } },
          "Ago3", "Agogo" },
        };
    }
}

const std::vector<GrooveScore>& allGrooves()
{
    static const std::vector<GrooveScore> grooves = makeGrooves();
    return grooves;
}

const GrooveScore* findGroove (int menuId)
{
    for (auto& groove : allGrooves())
        if (groove.menuId == menuId)
            return &groove;

    return nullptr;
}
}
