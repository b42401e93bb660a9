// Look and feel of the master knob and the embedded fonts.

#include "OtherLookAndFeel.h"
