// make_pictures: writes the skin pictures of the Ritmolux editor.
//
//   make_pictures OUTDIR                     writes every picture as OUTDIR/<name>.png
//   make_pictures --2x OUTDIR                the same pictures at twice the
//                                            resolution (Images/2x/)
//   make_pictures --preview OUT.png [SCALE]  writes an assembled preview of the panel
//   make_pictures --icons OUTDIR             writes the Windows application icons
//                                            (not skin pictures) as OUTDIR/<name>.png
//   make_pictures --hicolor OUTDIR           writes the desktop icons as an icon
//                                            theme tree: OUTDIR/<size>/apps/ritmolux.png
//                                            and OUTDIR/scalable/apps/ritmolux.svg
//
// The output is a pure function of this source: the same build gives the
// same bytes, so the committed Images/*.png can be checked by regenerating.
#include "icons.h"
#include "png_writer.h"
#include "preview.h"
#include "skin.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: make_pictures OUTDIR\n"
                 "       make_pictures --2x OUTDIR\n"
                 "       make_pictures --preview OUT.png [SCALE]\n"
                 "       make_pictures --icons OUTDIR\n"
                 "       make_pictures --hicolor OUTDIR\n");
    return 2;
}

// Writes every picture of the list as dir/<name>.png; 0 on success.
int writeAll(const std::string& dir, const std::vector<pictures::PictureRecipe>& list, int pixelsPerUnit = 1) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "make_pictures: cannot create directory %s\n", dir.c_str());
        return 1;
    }
    std::string error;
    for (const auto& picture : list) {
        const pictures::Canvas cv = pictures::renderPicture(picture, pixelsPerUnit);
        const std::string path = (std::filesystem::path(dir) / (std::string(picture.name) + ".png")).string();
        if (!pictures::writePng(path, cv.pixelWidth(), cv.pixelHeight(), cv.toRgba8(), error)) {
            std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

// The desktop icons: every size in its own folder of the icon theme's
// layout, then the scalable one; 0 on success.
int writeHicolor(const std::string& dir) {
    const std::string file = std::string(pictures::kDesktopIconName);
    for (const auto& icon : pictures::hicolorIcons()) {
        const int rc = writeAll((std::filesystem::path(dir) / icon.name / "apps").string(),
                                {{file.c_str(), icon.width, icon.height, icon.draw}});
        if (rc != 0) return rc;
    }
    const std::filesystem::path scalable = std::filesystem::path(dir) / "scalable" / "apps";
    std::error_code ec;
    std::filesystem::create_directories(scalable, ec);
    std::ofstream out(scalable / (file + ".svg"), std::ios::binary);
    out << pictures::scalableIconSvg();
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", (scalable / (file + ".svg")).string().c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string first = argv[1];
    std::string error;

    if (first == "--preview") {
        if (argc < 3 || argc > 4) return usage();
        const int scale = argc == 4 ? std::atoi(argv[3]) : 1;
        if (scale < 1 || scale > 8) return usage();
        if (!pictures::writePreview(argv[2], scale, error)) {
            std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (first == "--icons") {
        if (argc != 3 || argv[2][0] == '\0') return usage();
        return writeAll(argv[2], pictures::applicationIcons());
    }
    if (first == "--hicolor") {
        if (argc != 3 || argv[2][0] == '\0') return usage();
        return writeHicolor(argv[2]);
    }
    if (first == "--2x") {
        if (argc != 3 || argv[2][0] == '\0') return usage();
        return writeAll(argv[2], pictures::editorPictures(), 2);
    }
    if (argc != 2 || first.empty() || first[0] == '-') return usage();
    return writeAll(first, pictures::editorPictures());
}
