// Shared fixture: a virtual clock and fresh singletons (PorticoTest) for every test.
#pragma once

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/testing/UiTesting.h"

#include <gtest/gtest.h>

namespace portico::ui {

class UiTest : public portico::testing::PorticoTest {
protected:
    fnd::testing::ScopedVirtualScheduler clock;
};

} // namespace portico::ui
