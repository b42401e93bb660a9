// Minimal PNG encoder for the picture generator: 8-bit RGBA, no interlace.
// The output depends only on the pixels (row filters are chosen by a fixed
// rule and zlib runs at a fixed level), so the same pixels always give the
// same file bytes with the same zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// rgba holds width * height * 4 bytes, rows top to bottom, straight alpha.
// Returns false (with a message in error) if compression or writing fails.
bool writePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgba, std::string& error);

// Same encoding, into memory (used by writePng; handy for tests).
bool encodePng(int width, int height, const std::vector<std::uint8_t>& rgba,
               std::vector<std::uint8_t>& out, std::string& error);

} // namespace pictures
