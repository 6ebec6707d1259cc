/*
 * Fetches pictures, decodes them off the main queue and puts them into image views through a
 * memory cache. setImageWithURL() answers from the cache or joins the waiters for its address; the
 * first waiter starts loadImage(), which gets its bytes from loadData(). When the picture arrives
 * it is cached first, then the waiters run, and each checks that its view still wants that
 * address.
 */
#include "core/ImageLoader.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"

#include <list>
#include <map>
#include <vector>

namespace portico {

namespace {

// Main queue only: the memory cache (least recently used first out), the fetches in flight and
// the address each view last asked for.
struct Memory {
    std::list<std::pair<std::string, ui::ImagePtr>> order; // most recent first
    // Iterators into order. A std::list keeps them valid when nodes are spliced or other nodes are
    // erased, so a lookup needs no scan.
    std::map<std::string, std::list<std::pair<std::string, ui::ImagePtr>>::iterator> byUrl;
    std::size_t bytes = 0;
    std::map<std::string, std::vector<std::function<void(ui::ImagePtr)>>> inFlight;
    // The pointer is just a key and is not dereferenced; the view itself is reached through a weak
    // pointer.
    std::map<const ui::ImageView*, std::string> wanted;
};

Memory& memory() {
    static Memory m;
    return m;
}

std::size_t bytesOf(const ui::ImagePtr& image) {
    // Four bytes for each pixel of each frame: 1000 by 500 pixels in one frame count as 2,000,000
    // bytes.
    return image ? static_cast<std::size_t>(image->pixelWidth()) *
                       static_cast<std::size_t>(image->pixelHeight()) * 4 * image->frameCount()
                 : 0;
}

void remember(const std::string& url, const ui::ImagePtr& image) {
    auto& m = memory();
    const std::size_t size = bytesOf(image);
    // A picture larger than the whole cache is refused here, because the loop below would evict
    // everything else and then the picture too.
    if (!image || size > ImageLoader::kMemoryCacheBytes) return;
    // The old entry goes first, so its bytes are not counted twice and no list node is left
    // without a key.
    if (auto it = m.byUrl.find(url); it != m.byUrl.end()) {
        m.bytes -= bytesOf(it->second->second);
        m.order.erase(it->second);
        m.byUrl.erase(it);
    }
    m.order.emplace_front(url, image);
    m.byUrl[url] = m.order.begin();
    m.bytes += size;
    // The limit is 50,331,648 bytes. With a 48,000,000-byte picture held, adding one of 4,000,000
    // makes 52,000,000, so the older one is dropped. The key is read from the list node, so byUrl
    // must be cleaned before pop_back().
    while (m.bytes > ImageLoader::kMemoryCacheBytes && !m.order.empty()) {
        m.bytes -= bytesOf(m.order.back().second);
        m.byUrl.erase(m.order.back().first);
        m.order.pop_back();
    }
}

} // namespace

ui::ImagePtr ImageLoader::cachedImage(const std::string& url) {
    auto& m = memory();
    auto it = m.byUrl.find(url);
    if (it == m.byUrl.end()) return nullptr;
    // Marks the entry as most recently used. splice() moves the node without copying it, so the
    // iterator in byUrl still points to it.
    m.order.splice(m.order.begin(), m.order, it->second);
    return it->second->second;
}

void ImageLoader::setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                                  const ui::ImagePtr& placeholder, std::function<void(ui::ImagePtr)> done) {
    if (!view) return;
    auto& m = memory();
    // Recorded before the cache is tried, so that a fetch still running for an earlier address
    // finds a different wish and leaves the view alone.
    m.wanted[view.get()] = url;
    if (auto image = cachedImage(url)) {
        view->setImage(image);
        if (done) done(image);
        return;
    }
    view->setImage(placeholder);
    std::weak_ptr<ui::ImageView> weak = view;
    const ui::ImageView* key = view.get();
    auto deliver = [weak, key, url, done = std::move(done)](ui::ImagePtr image) {
        auto target = weak.lock();
        auto& wanted = memory().wanted;
        auto it = wanted.find(key);
        if (!target || it == wanted.end() || it->second != url) return; // the view wants another picture now
        // Erased before done runs, so that done may ask for another picture for this view without
        // losing the new wish.
        wanted.erase(it);
        // After a failure the placeholder stays, and done gets nullptr.
        if (image) target->setImage(image);
        if (done) done(image);
    };
    // first is true just for an address with no fetch running: three views asking for one address
    // make three waiters and one fetch.
    auto [slot, first] = m.inFlight.try_emplace(url);
    slot->second.push_back(std::move(deliver));
    if (!first) return;
    loadImage(url, [url](ui::ImagePtr image) {
        auto& mem = memory();
        remember(url, image);
        // The waiters are moved out and the slot erased before any of them runs. A waiter may then
        // ask for the same address again without changing the list being walked.
        auto waiting = std::move(mem.inFlight[url]);
        mem.inFlight.erase(url);
        for (auto& f : waiting)
            f(image);
    });
}

namespace testing {
void resetImageLoader() {
    memory() = Memory{};
}
} // namespace testing

bool ImageLoader::isWebAddress(const std::string& url) {
    const auto parsed = fnd::Url::parse(url);
    return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}

void ImageLoader::loadData(const std::string& url, std::function<void(std::optional<std::string>)> done,
                           double timeout) {
    if (!isWebAddress(url)) {
        // Posted instead of called directly, so the caller gets the refusal on the main queue like
        // other results.
        if (done) fnd::Scheduler::main().async([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    net::HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    net::HttpClient::shared().send(std::move(request),
                                   [done = std::move(done)](std::shared_ptr<const net::HttpOperation> op) {
                                       if (!done) return;
                                       if (!op || op->error || !op->response.isSuccess())
                                           return done(std::nullopt);
                                       done(op->response.body);
                                   });
}

void ImageLoader::loadImage(const std::string& url, std::function<void(ui::ImagePtr)> done, double timeout) {
    loadData(
        url,
        [done = std::move(done)](std::optional<std::string> bytes) {
            if (!done) return;
            // A successful answer with an empty body gets through loadData(), so it is turned into
            // a failure here.
            if (!bytes || bytes->empty()) return done(nullptr);
            // Decoding runs on the global queue to keep the main queue free; the result goes back
            // to main because the waiters touch views and the cache.
            fnd::Scheduler::main().global([done, bytes = std::move(*bytes)] {
                auto image = ui::Image::fromData(bytes);
                fnd::Scheduler::main().async([done, image] { done(image); });
            });
        },
        timeout);
}

} // namespace portico
