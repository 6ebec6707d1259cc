// The face libraries (OpenCV, and the LAPACK that dlib's code calls; dlib itself is compiled into the
// module) live in a module that the first face question opens: a process that asks none never maps
// them. Each case runs in a fresh process of its own (a death test that
// exits), since a process opens the module at most once.
#include "FaceTestImages.h"

#include "platform/foundation/Log.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace portico::sdk {
namespace {

using namespace sdk::testing;

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("/" + library + ".so") != std::string::npos;
}

std::string librariesMapped() {
    return std::string("opencv ") + (mapped("libopencv_core") ? "1" : "0") + ", lapack " +
           (mapped("liblapack") ? "1" : "0");
}

// Prints what the parent matches, then ends the process without its exit handlers (the parent judges
// the text alone).
[[noreturn]] void endChildWith(const std::string& text) {
    std::fprintf(stderr, "[%s]\n", text.c_str());
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(FaceModuleDeathTest, TheFaceLibrariesComeInWithTheFirstFaceQuestion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const FacePixels frame = portrait();
            const std::string before = librariesMapped();
            const bool found = FaceAnalyzer::shared().analyse(frame).has_value();
            endChildWith("before: " + before + "; face " + (found ? "1" : "0") +
                         "; after: " + librariesMapped());
        },
        ::testing::ExitedWithCode(0), "\\[before: opencv 0, lapack 0; face 1; after: opencv 1, lapack 1\\]");
}

// A module that is missing or is another library: no face, no picture, one line in the log.
TEST(FaceModuleDeathTest, WithoutAUsableModuleNoFaceIsFoundAndOneLineIsLogged) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Dl_info zlib{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&zlibVersion), &zlib), 0);
    const struct {
        const char* what;
        std::string path;
    } cases[] = {{"missing", std::string(PORTICO_BINARY_DIR) + "/modules/no-such-module.so"},
                 {"not a library", kPortraitPath},
                 {"another library", zlib.dli_fname}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                ::setenv("PORTICO_FACE_MODULE", c.path.c_str(), 1);
                int lines = 0;
                log::setSinkForTesting([&lines](std::string_view line) {
                    if (line.find("the face module could not be loaded") != std::string_view::npos) ++lines;
                });
                const FacePixels frame = portrait();
                auto& analyzer = FaceAnalyzer::shared();
                const bool nothing = !analyzer.analyse(frame) && !analyzer.isLoaded() &&
                                     !FaceAnalyzer::crop(frame, ui::Rect(100, 100, 200, 200), 100);
                endChildWith(std::string("nothing ") + (nothing ? "1" : "0") + "; lines " +
                             std::to_string(lines) + "; " + librariesMapped());
            },
            ::testing::ExitedWithCode(0), "\\[nothing 1; lines 1; opencv 0, lapack 0\\]")
            << c.what;
    }
}

} // namespace
} // namespace portico::sdk
