// The effect chains of tracks 3 to 6.

#include "MultiOutSynth.h"
