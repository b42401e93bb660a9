// Preview of the assembled panel, for judging the pictures in place: the
// background with every button picture at its bounds and a plain box in the
// text colour wherever a label's text will sit. Not part of the committed
// output.
#pragma once

#include <string>

namespace pictures {

// Writes the preview PNG (one panel per display page, stacked) scaled by an
// integer factor, and prints the contrast of every label against the
// background beneath it. Returns false with a message on failure.
bool writePreview(const std::string& path, int scale, std::string& error);

} // namespace pictures
