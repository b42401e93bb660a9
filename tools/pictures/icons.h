// The application icons (see icons.cpp).
#pragma once

#include "skin.h"

#include <string>
#include <vector>

namespace pictures {

// The Windows version resource's icons, 256 x 256 and 32 x 32, written by
// "make_pictures --icons OUTDIR" as OUTDIR/<name>.png.
const std::vector<PictureRecipe>& applicationIcons();

// The freedesktop icon theme's sizes, named "<w>x<h>"; "make_pictures
// --hicolor OUTDIR" writes each as OUTDIR/<name>/apps/<kDesktopIconName>.png
// and the SVG below as OUTDIR/scalable/apps/<kDesktopIconName>.svg.
const std::vector<PictureRecipe>& hicolorIcons();
std::string scalableIconSvg();

// The icon name the desktop entry asks the theme for.
inline constexpr const char* kDesktopIconName = "ritmolux";

} // namespace pictures
