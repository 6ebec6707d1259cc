// The main of every unit-test program: the fake web engine stands in for WebKitGTK, then the tests run.
#include "platform/webview/testing/FakeEngine.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    portico::webview::testing::reset();
    return RUN_ALL_TESTS();
}
