// The circular progress view: its percentage text and where it goes, the pixels of the default
// style, and drawing only on change.
#include "services/DZMProgressView.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace portico {
namespace {

TEST(DZMProgressViewText, PercentageAndPosition) {
    struct Case {
        float progress;
        const char* text;
    };
    const Case cases[] = {{0, "0%"},
                          {0.5f, "50%"},
                          {0.999f, "99%"},
                          {1, "100%"},
                          {std::numeric_limits<float>::quiet_NaN(), "0%"},
                          {std::numeric_limits<float>::infinity(), "0%"},
                          {1e30f, "100%"},
                          {-3, "0%"}};
    for (const auto& c : cases)
        EXPECT_EQ(DZMProgressView::percentageText(c.progress), c.text) << c.progress;
    const auto origin = DZMProgressView::textOrigin({60, 60}, 20, {0, 0});
    EXPECT_EQ(origin.x, 33 - 10);
    EXPECT_EQ(origin.y, 24);
}

class DZMProgressViewTest : public portico::testing::PorticoTest {};

TEST_F(DZMProgressViewTest, TheDefaultStyleIsAWhiteDiscFilledInsideTheDoneWedge) {
    auto view = DZMProgressView::create({0, 0, 60, 60});
    view->setProgress(0.5f);
    const auto image = view->image();
    ASSERT_NE(image, nullptr);
    const double scale = image->scale();
    auto at = [&](double x, double y) {
        return image->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // Right half (done, 12 to 6 o'clock clockwise): the disc filled again at 0.1 over the first fill
    // at 0.05 (together 0.145); left half: 0.05 alone.
    EXPECT_NEAR(at(45, 30).alpha, 0.05 + 0.1 * 0.95, 0.01);
    EXPECT_NEAR(at(15, 30).alpha, 0.05, 0.02);
    EXPECT_NEAR(at(45, 30).red, 1, 0.02);
    EXPECT_EQ(at(1, 1).alpha, 0) << "outside the disc";
    EXPECT_EQ(view->percentageLabel()->text(), "50%");
    EXPECT_FALSE(view->percentageLabel()->isHidden());

    // A red scheme: the done part and the text are fully red.
    auto red = std::make_shared<DZMProgressAppearance>();
    red->setSchemeColor(ui::Color::redColor());
    red->type = 2;
    view->setProgressAppearance(red);
    EXPECT_TRUE(view->percentageLabel()->isHidden()) << "no text in the sector style";
    const auto sector = view->image();
    EXPECT_NEAR(
        sector->pixelAt(static_cast<int>(45 * sector->scale()), static_cast<int>(30 * sector->scale())).alpha,
        1, 0.02);
}

TEST_F(DZMProgressViewTest, DrawsOnlyWhenItsProgressOrAppearanceChanges) {
    auto view = DZMProgressView::create({0, 0, 60, 60});
    const int before = view->drawings();
    view->progressAppearance()->type = 0; // a property of the shared appearance: no drawing
    EXPECT_EQ(view->drawings(), before);
    view->setProgress(0.25f);
    EXPECT_EQ(view->drawings(), before + 1);
    view->progressAppearance()->type = 1;
}

} // namespace
} // namespace portico
