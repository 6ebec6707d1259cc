// Images of the customer's bundle by name. Main queue (small bundle images decode quickly).
#pragma once

#include "platform/ui/Image.h"

#include <string_view>

namespace portico {

// The bundle image with that name (the resource itself when the name has an extension, else with
// ".png", ".jpg" or ".gif"); nullptr when there is none or it does not decode.
ui::ImagePtr bundleImageNamed(std::string_view name);

} // namespace portico
