// make_sounds: makes the program's percussion samples, by synthesis and from
// layers of real recordings.
//
//   make_sounds [--sf2 FILE] [--sources] OUTDIR
//                                write all 95 WAV files into OUTDIR; the
//                                recordings come from FILE (default: where
//                                Debian's fluid-soundfont-gm installs it);
//                                --sources lists the recordings each file takes
//   make_sounds --check DIR      verify a folder of them (formats, sizes,
//                                levels, fades, loop timing); exit 1 on failure
//
// The output is byte-identical on every run and platform (see dsp.h), so the
// committed files can be compared against a fresh build.
#include "catalog.h"
#include "check.h"
#include "loops.h"
#include "recordings.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

int generate(const std::string& outDir, const std::string& sf2, bool listSources) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "make_sounds: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    // Never fall back to synthesis alone: without the bank the files would
    // silently differ from the committed ones.
    const snd::Recordings rec(sf2);
    const auto loops = snd::renderLoops(rec);
    const std::vector<std::string> loopSources = rec.takeUsed();
    uint64_t total = 0;
    for (const snd::SoundEntry& s : snd::soundTable()) {
        const std::vector<int16_t> pcm = s.loop ? loops.at(s.name) : snd::renderOneShot(s, rec);
        const std::vector<std::string> sources = s.loop ? loopSources : rec.takeUsed();
        if (listSources) {
            std::printf("%s:", s.name.c_str());
            for (const std::string& src : sources) std::printf(" %s;", src.c_str());
            std::printf("%s\n", sources.empty() ? " synthesis only" : "");
        }
        if (pcm.size() != static_cast<size_t>(s.fmt.frames) * static_cast<size_t>(s.fmt.channels)) {
            std::fprintf(stderr, "make_sounds: %s rendered %zu samples, expected %u x %d\n", s.name.c_str(), pcm.size(),
                         s.fmt.frames, s.fmt.channels);
            return 1;
        }
        const std::string xml = s.fmt.layout == snd::Layout::IXml ? snd::ixmlFor(s, !sources.empty()) : std::string();
        const std::vector<uint8_t> bytes = snd::encodeWav(s.fmt, pcm, xml);
        if (bytes.size() != s.bytes) {
            std::fprintf(stderr, "make_sounds: %s is %zu bytes, expected %u\n", s.name.c_str(), bytes.size(), s.bytes);
            return 1;
        }
        const std::string path = outDir + "/" + s.name + ".wav";
        if (!snd::writeFile(path, bytes)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
        total += bytes.size();
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("make_sounds: wrote %zu files, %llu bytes, to %s in %.1f s\n", snd::soundTable().size(),
                static_cast<unsigned long long>(total), outDir.c_str(), secs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--check") return snd::runCheck(argv[2]) == 0 ? 0 : 1;
        std::string sf2 = snd::kDefaultSoundFont, outDir;
        bool listSources = false;
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--sf2" && i + 1 < argc) {
                sf2 = argv[++i];
            } else if (a == "--sources") {
                listSources = true;
            } else if (!a.empty() && a[0] != '-' && outDir.empty()) {
                outDir = a;
            } else {
                outDir.clear();
                break;
            }
        }
        if (!outDir.empty()) return generate(outDir, sf2, listSources);
        std::fprintf(stderr, "usage: make_sounds [--sf2 FILE] [--sources] OUTDIR\n       make_sounds --check DIR\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sounds: %s\n", e.what());
        return 1;
    }
}
