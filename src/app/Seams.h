// The seams through which a lower folder asks a higher one (the web page screens' services, the
// secondary page, the scanner, the share services, the video player, the launch steps, what pages
// set on the application delegate), checked once the start-up has plugged them: a seam that nothing
// filled stops the program with its name, as a failed command plug does. Seams whose feature is not
// built yet are listed here, in one place, and may stay empty; the list is printed by the tests.
//
// Main queue only.
#pragma once

#include "platform/foundation/Result.h"

#include <string>
#include <vector>

namespace portico {

// Every seam by name, in a fixed order.
std::vector<std::string> seamNames();
// The seams that nothing filled.
std::vector<std::string> unfilledSeams();
// The seams that may stay empty because their feature is not built yet.
const std::vector<std::string>& seamsWaitingForFeatures();
// Ok, or the error naming the first unfilled seam that is not waiting for its feature.
fnd::Status checkSeams();

} // namespace portico
