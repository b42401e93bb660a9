// make_pictures: writes the skin pictures of the Ritmolux editor.
//
//   make_pictures OUTDIR                     writes every picture as OUTDIR/<name>.png
//   make_pictures --preview OUT.png [SCALE]  writes an assembled preview of the panel
//
// The output is a pure function of this source: the same build gives the
// same bytes, so the committed Images/*.png can be checked by regenerating.
#include "png_writer.h"
#include "preview.h"
#include "skin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: make_pictures OUTDIR\n"
                 "       make_pictures --preview OUT.png [SCALE]\n");
    return 2;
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
    if (argc != 2 || first.empty() || first[0] == '-') return usage();

    std::error_code ec;
    std::filesystem::create_directories(first, ec);
    if (!std::filesystem::is_directory(first)) {
        std::fprintf(stderr, "make_pictures: cannot create directory %s\n", first.c_str());
        return 1;
    }
    for (const auto& spec : pictures::editorPictures()) {
        const pictures::Canvas cv = pictures::renderPicture(spec);
        const std::string path = (std::filesystem::path(first) / (std::string(spec.name) + ".png")).string();
        if (!pictures::writePng(path, cv.width(), cv.height(), cv.toRgba8(), error)) {
            std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
