// Self-check of a folder of generated samples: format and size of every
// file, level, DC, fades, stereo image, and for the loops the timing of the
// strokes against the 103 BPM grid. Reads the files back, so it checks what
// was written, not what was meant.
#pragma once

#include <string>

namespace snd {

// Returns the number of failures (0 = all good). Prints one line per file.
int runCheck(const std::string& dir);

}  // namespace snd
