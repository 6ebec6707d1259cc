/*
 * Feeds argument lists to parseCommandLine and checks the options or the error that come back. The
 * parse helper turns each list into the argc and argv form that main receives, so a test names
 * only the arguments after the program name. Good input is checked field by field, bad input by
 * the text its error message must contain.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico {
namespace {

fnd::Result<LaunchOptions> parse(std::vector<std::string> args) {
    // The program name takes the first place, so {"--help"} arrives as two arguments. It must go
    // in before the pointers are collected, since inserting moves the strings they point into.
    args.insert(args.begin(), "portico");
    std::vector<const char*> argv;
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// An absent time limit is an empty optional, so it cannot be mistaken for a number.
TEST(CommandLineTest, NoArgumentsGiveTheDefaults) {
    auto options = parse({});
    ASSERT_TRUE(options.ok());
    EXPECT_TRUE(options->bundle.empty());
    EXPECT_TRUE(options->home.empty());
    EXPECT_EQ(options->device, DeviceKind::iPhone8);
    EXPECT_TRUE(options->screenshot.empty());
    EXPECT_FALSE(options->exitAfter.has_value());
    EXPECT_TRUE(options->keyFile.empty());
    EXPECT_FALSE(options->help);
}

TEST(CommandLineTest, EveryOptionInBothForms) {
    auto spaced = parse({"--bundle", "/b", "--home", "/h", "--device", "iphonex", "--screenshot", "/s.png",
                         "--exit-after", "2.5", "--key-file", "/k"});
    auto joined = parse({"--bundle=/b", "--home=/h", "--device=iphonex", "--screenshot=/s.png",
                         "--exit-after=2.5", "--key-file=/k"});
    // One set of checks runs over both results, so the spaced and the joined form cannot drift
    // apart.
    for (auto* options : {&spaced, &joined}) {
        ASSERT_TRUE(options->ok()) << options->error().message;
        const LaunchOptions& o = options->value();
        EXPECT_EQ(o.bundle, "/b");
        EXPECT_EQ(o.home, "/h");
        EXPECT_EQ(o.device, DeviceKind::iPhoneX);
        EXPECT_EQ(o.screenshot, "/s.png");
        ASSERT_TRUE(o.exitAfter.has_value());
        EXPECT_DOUBLE_EQ(*o.exitAfter, 2.5);
        EXPECT_EQ(o.keyFile, "/k");
    }
    auto ipad = parse({"--device", "ipad"});
    ASSERT_TRUE(ipad.ok());
    EXPECT_EQ(ipad->device, DeviceKind::iPad);
    EXPECT_TRUE(parse({"--help"})->help);
}

// Addresses another program opens in the app, a push payload and a camera file, beside the options.
TEST(CommandLineTest, AddressesPushPayloadAndCameraFile) {
    // The addresses stand before, between and after options, and must come out in the order given.
    // Their own "=" must not split them as it splits "--home=/h".
    auto options = parse({"porticodemo://url=https://a.example/?x=1", "--push", "/p.json", "--home=/h",
                          "porticodemo://url=", "https://b.example/", "--camera-file", "face.jpg"});
    ASSERT_TRUE(options.ok()) << options.error().message;
    EXPECT_EQ(options->urls, (std::vector<std::string>{"porticodemo://url=https://a.example/?x=1",
                                                       "porticodemo://url=", "https://b.example/"}));
    EXPECT_EQ(options->push, "/p.json");
    EXPECT_EQ(options->home, "/h");
    EXPECT_EQ(options->cameraFile, "face.jpg");
    EXPECT_TRUE(parse({})->urls.empty());
    EXPECT_TRUE(parse({})->cameraFile.empty());
}

// The table covers unknown words, missing or empty values, device names in the wrong case and
// numbers out of range. "nan" has its own row because every ordering comparison with it is false,
// so a plain "not above zero" test and a "zero or less" test differ on it. The last two rows fail
// as addresses: one has no scheme, the other's scheme starts with a digit.
TEST(CommandLineTest, BadArgumentsAreErrorsNamingTheArgument) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"bundle"}, "bundle"},
        {{"--bundle"}, "--bundle"},
        {{"--bundle="}, "--bundle"},
        {{"--device", "pixel"}, "pixel"},
        {{"--device", "iPhone8"}, "iPhone8"},
        {{"--exit-after", "0"}, "--exit-after"},
        {{"--exit-after", "-3"}, "--exit-after"},
        {{"--exit-after", "10s"}, "10s"},
        {{"--exit-after", "nan"}, "--exit-after"},
        {{"--screenshot", "/s.png", "--home"}, "--home"},
        {{"--push"}, "--push"},
        {{"--camera-file="}, "--camera-file"},
        {{"://url=x"}, "://url=x"},
        {{"1abc:x"}, "1abc:x"},
    };
    for (const auto& c : cases) {
        auto result = parse(c.args);
        // Stops at the first case that is accepted, because a successful result has no error to
        // read on the next line.
        ASSERT_FALSE(result.ok()) << c.args.front();
        EXPECT_NE(result.error().message.find(c.mentions), std::string::npos) << result.error().message;
    }
}

} // namespace
} // namespace portico
