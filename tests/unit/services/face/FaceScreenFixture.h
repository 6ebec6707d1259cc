// A window with a plain root screen, the virtual clock, a fake camera and the face SDK's pictures:
// what the face screens' tests present them on.
#pragma once

#include "helpers/PorticoTest.h"
#include "platform/device/testing/FakeCamera.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "services/face/FaceBaseViewController.h"

#include <gtest/gtest.h>

namespace portico::testing {

class FaceScreenFixture : public PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        fnd::Bundle::setMain(std::string(PORTICO_SOURCE_DIR) + "/resources");
        m_window = std::make_shared<ui::Window>();
        m_root = std::make_shared<ui::ViewController>();
        m_window->setRootViewController(m_root);
        m_window->makeKeyAndVisible();
        m_clock->runPending();
    }

    // Presents the screen from the root and lets the transition end.
    void present(const std::shared_ptr<ui::ViewController>& screen) {
        m_root->presentViewController(screen, ui::Animated::Yes);
        m_clock->advance(ui::kTransitionDuration);
    }
    // A frame from the camera, handled through to the main queue.
    void showFrame(const ui::Image& image) {
        m_camera.show(image);
        m_clock->runPending();
    }
    static ui::ImagePtr frame(int w = 64, int h = 48) {
        return ui::Image::filled({double(w), double(h)}, ui::Color::gray());
    }

    fnd::testing::ScopedVirtualScheduler m_clock;
    device::testing::FakeCamera m_camera;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::ViewController> m_root;
};

} // namespace portico::testing
