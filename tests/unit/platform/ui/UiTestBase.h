// Shared fixture: a virtual clock and fresh ui singletons for every test.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/testing/UiTesting.h"

#include <gtest/gtest.h>

namespace portico::ui {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        fnd::NotificationCenter::resetDefaultCenter();
        testing::reset();
    }
    void TearDown() override { testing::reset(); }

    fnd::testing::ScopedVirtualScheduler clock;
};

} // namespace portico::ui
