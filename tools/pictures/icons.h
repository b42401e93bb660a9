// The application icons of the Windows build (see icons.cpp).
#pragma once

#include "skin.h"

#include <vector>

namespace pictures {

// 256 x 256 and 32 x 32, written by "make_pictures --icons OUTDIR".
const std::vector<PictureRecipe>& applicationIcons();

} // namespace pictures
