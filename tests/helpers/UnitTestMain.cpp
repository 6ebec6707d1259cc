// The main of every unit-test program: the fake web engine stands in for WebKitGTK (and is reset with
// everything else before and after each test), then the tests run.
#include "helpers/PorticoTest.h"
#include "platform/webview/testing/FakeEngine.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    portico::webview::testing::reset();
    portico::testing::setEngineReset(portico::webview::testing::reset);
    return RUN_ALL_TESTS();
}
