#include "pages/PageData.h"

#include "core/helpers/DictionaryHelpers.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "settings/GetPlist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace portico {
namespace {

class PageDataTest : public testing::PorticoTest {};

TEST_F(PageDataTest, TheParameterCannotChangeWhatTheAddressAsks) {
    testing::installSettings(
        {{"home", "https://shop.example/api?page=*&x=1"}, {"file", "file:///etc/*"}, {"empty", ""}});
    struct Case {
        const char* key;
        const char* param;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"home", "7", "https://shop.example/api?page=7&x=1"},
        {"home", "", "https://shop.example/api?page=&x=1"},
        {"home", "1&admin=1#f", "https://shop.example/api?page=1%26admin%3D1%23f&x=1"},
        {"home", "a b?c", "https://shop.example/api?page=a%20b%3Fc&x=1"},
        {"home", "中", "https://shop.example/api?page=%E4%B8%AD&x=1"},
        {"file", "passwd", std::nullopt},
        {"empty", "1", std::nullopt},
        {"missing", "1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nativeDataAddress(c.key, c.param), c.address) << c.key << " " << c.param;
}

TEST_F(PageDataTest, CopiesAreKeptPerAddressAndOnlyOfTheirShape) {
    const fnd::Value good = {{"all_data", fnd::Value::array({{{"type", "banner"}}})}};
    PageCopy own("mainData.plist", "", CopyShape::HomeAnswer);
    PageCopy other("mainData.plist", "42", CopyShape::HomeAnswer);
    EXPECT_EQ(own.fileName(), "mainData.plist");
    EXPECT_NE(other.fileName(), own.fileName());
    own.store(good);
    EXPECT_EQ(own.load(), good);
    EXPECT_EQ(other.load(), std::nullopt); // page 42 never shows the page's own copy

    // An error body, a wrong shape and a value a property list cannot hold leave the good copy.
    for (const fnd::Value& bad : {fnd::Value({{"code", 500}}), fnd::Value({{"all_data", "x"}}),
                                  fnd::Value({{"all_data", fnd::Value::array({nullptr})}})})
        own.store(bad);
    EXPECT_EQ(own.load(), good);

    // A copy of another shape, or a truncated file, counts as none.
    writeDic({{"list", fnd::Value::array()}}, "mainData.plist");
    EXPECT_EQ(own.load(), std::nullopt);
    own.store(good);
    const std::string path = fnd::joinPath(fnd::Paths::documents(), "mainData.plist");
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ(own.load(), std::nullopt);
}

TEST_F(PageDataTest, CopiesWrittenOnWorkersKeepTheLastAnswerAsked) {
    fnd::testing::ScopedVirtualScheduler scheduler{false}; // writes on the real worker pool
    const PageCopy copy("mainData.plist", "", CopyShape::HomeAnswer);
    auto answer = [](int n) { return fnd::Value{{"all_data", fnd::Value::array({{{"n", n}}})}}; };
    // Many writes in flight at once on several workers: whichever order they run in, the last asked
    // is what stays; an answer of another shape asked last changes nothing.
    constexpr int kWrites = 40;
    for (int n = 1; n <= kWrites; ++n)
        copy.storeInBackground(answer(n));
    copy.storeInBackground({{"code", 500}});
    ASSERT_TRUE(scheduler->runUntil([&] { return copy.load() == answer(kWrites); }));
    scheduler->runUntil([] { return false; }, std::chrono::milliseconds(300)); // room for a late write
    EXPECT_EQ(copy.load(), answer(kWrites));
}

} // namespace
} // namespace portico
