// The colour of the face screens.
#pragma once

#include "platform/ui/Color.h"

namespace portico {

inline ui::Color faceOrange() {
    return ui::Color::rgb255(246, 166, 35);
}

} // namespace portico
