/*
 * Tries the name as it stands, then with each type in turn, until a file is found that also
 * decodes.
 */
#include "app/BundleImages.h"

#include "platform/foundation/Bundle.h"

namespace portico {

ui::ImagePtr bundleImageNamed(std::string_view name) {
    if (name.empty()) return nullptr;
    const auto& bundle = fnd::Bundle::main();
    const bool hasExtension = name.find('.') != std::string_view::npos;
    for (const char* type : {"", "png", "jpg", "gif"}) {
        // A bare name skips the untyped lookup.
        if (*type == '\0' && !hasExtension) continue;
        if (const auto path = bundle.pathForResource(name, type))
            if (auto image = ui::Image::fromFile(*path)) return image;
    }
    return nullptr;
}

} // namespace portico
