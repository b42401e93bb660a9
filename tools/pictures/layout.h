// The panel's layout, shared with the editor: the background is drawn
// around these positions (frames, wells, caption plates) and the preview
// places the button pictures and label boxes here.
#pragma once

#include "editor/PanelLayout.h"

namespace pictures {
namespace layout = ::panelLayout;
}
