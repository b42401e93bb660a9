/*
 * Builds and parses 16-bit PCM RIFF/WAVE byte images in memory and moves them to and from disk.
 * encodeWav sizes its buffer with wavFileSize, then writes the RIFF header, an optional
 * zero-filled JUNK chunk before fmt, the fmt and data chunks, and an optional iXML chunk after
 * data, with every integer little-endian through the put helpers. decodeWav walks the chunks in
 * file order, recording each tag and checking every size against the buffer, so the self-check can
 * compare a written file with the format it was meant to have.
 */
#include "wav.h"

#include <fstream>

namespace snd {

namespace {
// Little-endian, lowest byte first: 0x12345678 is written as 78 56 34 12.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>((x >> (8 * i)) & 0xFFu));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x & 0xFFu));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
// Copies exactly four characters, so tag must hold at least four.
void putTag(std::vector<uint8_t>& v, const char* tag) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(tag[i]));
}
// No bounds check here; decodeWav keeps every read inside the buffer through its loop bound and
// chunk size checks.
uint32_t get32(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<uint32_t>(v[at]) | (static_cast<uint32_t>(v[at + 1]) << 8) |
           (static_cast<uint32_t>(v[at + 2]) << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
}
uint16_t get16(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<uint16_t>(v[at] | (v[at + 1] << 8));
}
}  // namespace

uint64_t wavFileSize(const WavFormat& f) {
    const uint64_t data = static_cast<uint64_t>(f.frames) * static_cast<uint64_t>(f.channels) * 2u;
    // 12 bytes of RIFF/WAVE header, 24 for the fmt chunk (8 header plus 16 body), 8 for the data
    // header, then the samples padded to even. Example: 100 stereo frames give 400 data bytes and
    // a size of 444.
    uint64_t size = 12 + 24 + 8 + data + (data & 1u);
    // The JUNK or iXML chunk adds its 8-byte header, its payload and a pad byte when the payload
    // length is odd.
    if (f.layout != Layout::Plain) size += 8 + f.extraBytes + (f.extraBytes & 1u);
    return size;
}

std::vector<uint8_t> encodeWav(const WavFormat& f, const std::vector<int16_t>& interleaved,
                               const std::string& ixml) {
    std::vector<uint8_t> v;
    const uint64_t total = wavFileSize(f);
    v.reserve(static_cast<size_t>(total));
    const uint32_t dataBytes = f.frames * static_cast<uint32_t>(f.channels) * 2u;
    putTag(v, "RIFF");
    // The RIFF size counts everything after its own 8-byte header.
    put32(v, static_cast<uint32_t>(total - 8));
    putTag(v, "WAVE");
    if (f.layout == Layout::Junk) {
        // Placeholder that recorders reserve for a later ds64/bext header.
        putTag(v, "JUNK");
        put32(v, f.extraBytes);
        // Payload plus the pad byte for an odd length, all zeros.
        v.insert(v.end(), f.extraBytes + (f.extraBytes & 1u), 0);
    }
    putTag(v, "fmt ");
    put32(v, 16);
    put16(v, 1);  // PCM
    put16(v, static_cast<uint16_t>(f.channels));
    put32(v, static_cast<uint32_t>(f.rate));
    put32(v, static_cast<uint32_t>(f.rate) * static_cast<uint32_t>(f.channels) * 2u);
    put16(v, static_cast<uint16_t>(f.channels * 2));
    put16(v, 16);
    putTag(v, "data");
    put32(v, dataBytes);
    for (int16_t s : interleaved) put16(v, static_cast<uint16_t>(s));
    if (dataBytes & 1u) v.push_back(0);
    if (f.layout == Layout::IXml) {
        putTag(v, "iXML");
        put32(v, f.extraBytes);
        v.insert(v.end(), ixml.begin(), ixml.end());
        // The pad byte keeps the total equal to wavFileSize.
        if (f.extraBytes & 1u) v.push_back(0);
    }
    return v;
}

WavInfo decodeWav(const std::vector<uint8_t>& b) {
    WavInfo w;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        w.error = "not a RIFF/WAVE file";
        return w;
    }
    // Strict check: any trailing or missing bytes fail the whole file here.
    if (get32(b, 4) + 8u != b.size()) {
        w.error = "RIFF size does not match the file size";
        return w;
    }
    size_t at = 12;
    bool haveFmt = false, haveData = false;
    // Stops once fewer than 8 bytes remain, which is too few for a chunk header.
    while (at + 8 <= b.size()) {
        const std::string tag(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        const uint32_t size = get32(b, at + 4);
        const size_t body = at + 8;
        if (body + size > b.size()) {
            w.error = "chunk '" + tag + "' runs past the end of the file";
            return w;
        }
        w.chunkOrder.push_back(tag);
        if (tag == "fmt ") {
            if (size < 16) {
                w.error = "fmt chunk too small";
                return w;
            }
            w.formatTag = get16(b, body);
            w.channels = get16(b, body + 2);
            w.rate = static_cast<int>(get32(b, body + 4));
            w.bits = get16(b, body + 14);
            haveFmt = true;
        } else if (tag == "data") {
            // fmt must come before data, and only 16-bit samples are accepted.
            if (!haveFmt || w.channels <= 0 || w.bits != 16) {
                w.error = "data before a 16-bit fmt chunk";
                return w;
            }
            // Counts whole frames only; a partial trailing frame still has its samples read below,
            // e.g. 402 stereo bytes give 100 frames but 201 samples.
            w.frames = size / static_cast<uint32_t>(2 * w.channels);
            w.samples.resize(size / 2);
            for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = static_cast<int16_t>(get16(b, body + 2 * i));
            haveData = true;
        } else if (tag == "JUNK") {
            w.junkBytes = size;
        } else if (tag == "iXML") {
            w.ixmlBytes = size;
            w.ixml.assign(b.begin() + static_cast<long>(body), b.begin() + static_cast<long>(body + size));
        }
        // Odd-sized chunks are followed by one pad byte, which is skipped.
        at = body + size + (size & 1u);
    }
    // A missing final pad byte or a leftover of 1 to 7 bytes ends up here.
    if (at != b.size()) {
        w.error = "trailing bytes after the last chunk";
        return w;
    }
    if (!haveFmt || !haveData) {
        w.error = "missing fmt or data chunk";
        return w;
    }
    w.ok = true;
    return w;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reads the whole file; an empty file gives an empty vector and still returns true.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

}  // namespace snd
