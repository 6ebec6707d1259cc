// Pictures from the network for the screens: only http and https addresses are fetched, with a
// time-out, on a worker; a picture is decoded on a worker too. Results come back on the main queue.
//
// Threads: any; the completions run on the main queue.
#pragma once

#include "platform/ui/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace portico {

class ImageLoader {
public:
    ImageLoader() = delete;

    static constexpr double kTimeout = 15;

    // The bytes at the address; nothing for an address that is not http(s), a failed request or an
    // answer outside 2xx.
    static void loadData(const std::string& url, std::function<void(std::optional<std::string>)> done,
                         double timeout = kTimeout);
    // The picture at the address; nullptr when there is none or it does not decode.
    static void loadImage(const std::string& url, std::function<void(ui::ImagePtr)> done,
                          double timeout = kTimeout);

    // True for an absolute http or https address.
    static bool isWebAddress(const std::string& url);
};

} // namespace portico
