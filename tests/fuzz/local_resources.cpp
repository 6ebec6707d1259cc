// The bundle's local resource map ("LocalResource/replace.txt") and the addresses it is asked about.
// The first line of the input is an address, the rest the map's text. Whatever file the map leads
// to, for a page address or a local-resource address, lies inside the bundle folder
// "LocalResource" (the fuzz bundle holds a file beside that folder and a link leading out of it).
#include "FuzzInput.h"
#include "platform/foundation/Files.h"
#include "web/LocalResource.h"

#include <unistd.h>

#include <filesystem>

using namespace portico;

namespace {

struct FuzzBundle {
    std::string root;
    std::string folder;
    std::unique_ptr<fnd::Bundle> bundle;

    FuzzBundle() {
        char pattern[] = "/tmp/portico-fuzz-bundle-XXXXXX";
        root = ::mkdtemp(pattern);
        folder = root + "/LocalResource";
        std::filesystem::create_directories(folder + "/css");
        (void)fnd::writeFileAtomically(folder + "/local-demo.html", "<html></html>");
        (void)fnd::writeFileAtomically(folder + "/css/app.css", "body{}");
        (void)fnd::writeFileAtomically(root + "/secret.txt", "outside");
        std::filesystem::create_directory_symlink("..", folder + "/up");
        bundle = std::make_unique<fnd::Bundle>(root);
    }
    ~FuzzBundle() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

const FuzzBundle& fuzzBundle() {
    static FuzzBundle bundle;
    return bundle;
}

void checkInside(const std::optional<std::string>& file) {
    if (file) FUZZ_CHECK(fnd::isPathInside(fuzzBundle().folder, *file));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);
    const auto cut = input.find('\n');
    const std::string_view address = input.substr(0, cut);
    const std::string_view mapText =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    const auto& bundle = *fuzzBundle().bundle;

    checkInside(localResourceFileForUrl(address, bundle));
    (void)mimeTypeForPath(address);
    auto map = LocalResourceMap::parse(mapText);
    if (!map) return 0;
    const CustomerSitePolicy hosts({"www.example.com"});
    for (auto match : {ReplacementMatch::Wildcard, ReplacementMatch::WholePage})
        checkInside(replacementFileForUrl(*map, address, hosts, bundle, match));
    for (const auto& [pattern, local] : map->routes(bundle)) {
        (void)wildcardMatch(pattern, address);
        const auto file = localResourceFileForUrl(local, bundle);
        FUZZ_CHECK(file.has_value());
        checkInside(file);
    }
    return 0;
}
