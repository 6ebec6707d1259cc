// Pictures from the network for the screens: only http and https addresses are fetched, with a
// time-out, on a worker; a picture is decoded on a worker too. Results come back on the main queue.
//
// Threads: any; the completions run on the main queue.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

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

    // The picture at the address into the view, from the memory cache when it holds it; one fetch per
    // address is in flight however many views ask. The placeholder shows meanwhile (nothing when
    // none). The last address asked of a view wins: a picture that arrives for an address the view
    // no longer wants is not shown. `done` (main queue) gets the picture or nullptr when it fails,
    // only for the address still wanted. Main queue only.
    static void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                                const ui::ImagePtr& placeholder = nullptr,
                                std::function<void(ui::ImagePtr)> done = {});
    // The picture the memory cache holds for the address. Main queue only.
    static ui::ImagePtr cachedImage(const std::string& url);
    // Bytes the memory cache may hold.
    static constexpr std::size_t kMemoryCacheBytes = 48u << 20;

    // True for an absolute http or https address.
    static bool isWebAddress(const std::string& url);
};

namespace testing {
// Empties the memory cache and forgets the views' wishes.
void resetImageLoader();
} // namespace testing

} // namespace portico
