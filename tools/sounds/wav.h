// RIFF/WAVE writing and reading for the sample set: 16-bit PCM with one of
// three chunk layouts (fmt+data; JUNK+fmt+data; fmt+data+iXML).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snd {

enum class Layout { Plain, Junk, IXml };

struct WavFormat {
    int channels = 2;
    int rate = 44100;
    uint32_t frames = 0;
    Layout layout = Layout::Plain;
    uint32_t extraBytes = 0;  // JUNK or iXML payload size
};

// Total file size for a format: the size the table promises.
uint64_t wavFileSize(const WavFormat& f);

// Encodes interleaved samples. `ixml` must be exactly extraBytes long when the
// layout is IXml; JUNK payloads are zeros.
std::vector<uint8_t> encodeWav(const WavFormat& f, const std::vector<int16_t>& interleaved,
                               const std::string& ixml);

// Parsed view of a file, for the self-check.
struct WavInfo {
    bool ok = false;
    std::string error;
    std::vector<std::string> chunkOrder;  // e.g. {"JUNK","fmt ","data"}
    uint16_t formatTag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    uint32_t frames = 0;
    uint32_t junkBytes = 0;
    uint32_t ixmlBytes = 0;
    std::string ixml;
    std::vector<int16_t> samples;  // interleaved
};
WavInfo decodeWav(const std::vector<uint8_t>& bytes);

bool readFile(const std::string& path, std::vector<uint8_t>& out);
bool writeFile(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace snd
