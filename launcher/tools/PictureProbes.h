#pragma once

#include "DiscCheck.h"

namespace lumora {

// The checks of pictures with the readers of the menu window (Qt's image readers and the icon
// converter), without a display.
TPictureProbes WindowPictureProbes();

} // namespace lumora
