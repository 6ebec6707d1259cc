// The prompts of the face SDK's quality statuses 1 to 19, shared by the detection, sign-in and
// liveness screens.
#pragma once

#include "services/face/FaceBaseViewController.h"

#include <optional>
#include <string>

namespace portico {

struct FacePrompt {
    const char* text;
    RemindType kind;
};

// The prompt of a quality status (1-6, 9-19); nothing for the others.
std::optional<FacePrompt> qualityPrompt(unsigned status);

} // namespace portico
