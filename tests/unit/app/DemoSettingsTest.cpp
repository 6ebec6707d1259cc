// The demo customer's settings file as written: a key written twice in one dictionary keeps only one
// of its values, without a word, so each key stands once.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace portico {
namespace {

TEST(DemoSettingsTest, EveryKeyStandsOnceInItsDictionary) {
    std::ifstream in(std::string(PORTICO_SOURCE_DIR) + "/examples/demo/settings.plist");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    static const std::regex tag(R"(<dict>|</dict>|<key>([^<]*)</key>)");
    std::vector<std::set<std::string>> open; // the keys of each dictionary being read
    std::vector<std::string> twice;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string found = it->str();
        if (found == "<dict>") {
            open.emplace_back();
        } else if (found == "</dict>") {
            if (!open.empty()) open.pop_back();
        } else if (!open.empty() && !open.back().insert((*it)[1]).second) {
            twice.push_back((*it)[1]);
        }
    }
    EXPECT_EQ(twice, std::vector<std::string>());
}

} // namespace
} // namespace portico
