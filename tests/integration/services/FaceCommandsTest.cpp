// The four face commands called by the demo's page in the real application on WebKitGTK: the camera is
// the test portrait played as a file by GStreamer, the face SDK stand-in judges its frames, and the
// cloud face service is this test's loopback server.
#include "integration/app/DemoAppTest.h"

#include "gtk/GstCameraSource.h"
#include "gtk/Screenshot.h"
#include "platform/device/testing/FakeCamera.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/sdk/IDLFaceLivenessManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "services/face/DetectionViewController.h"
#include "services/face/NetAccessModel.h"
#include "support/MainLoop.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <mutex>

namespace portico {
namespace {

using namespace std::chrono_literals;

// Exercises the face commands from the page's script call down to the HTTP requests they cause and
// the answer string handed back. The fixture swaps the camera, points the face service at the
// loopback server and opens the liveness gate; a test then sets the canned reply, makes the call
// and compares the answer. The reply and the list of request paths are shared between the test's
// thread and the server's handlers, so a mutex covers both. Other tests read the drawn window's
// pixels, close the gate, deny the camera or press the demo page's own buttons.
constexpr const char* kPortrait = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";

class FaceCommandsTest : public testing::DemoAppTest {
protected:
    void SetUp() override {
        DemoAppTest::SetUp();
        // Setting an empty factory hands back the one in force. This comes before the portrait
        // camera is installed, so that TearDown restores the original and not the portrait.
        m_previousCamera = device::CameraSource::setFactory({});
        gtk::installGStreamerCamera(kPortrait);
        auto& server = m_server.server();
        server.Post("/oauth/2.0/token", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"access_token":"24.token"})", "application/json");
        });
        // One pattern serves both registration and search, and both get whatever m_reply holds at
        // that moment. Token requests have their own handler and so never appear in m_requests.
        server.Post(R"(/rest/2\.0/face/v3/(faceset/user/add|search))",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        std::lock_guard lock(m_lock);
                        m_requests.push_back(req.path);
                        res.set_content(m_reply, "application/json");
                    });
        NetAccessModel::setServiceHost(m_server.url(""));
        addSettings({{"isFaceLiveness", "1"}, {"baidu_face_group_id", "demo"}});
    }
    void TearDown() override {
        // The factory is process-wide, so leaving the portrait camera in place would leak it into
        // later tests.
        device::CameraSource::setFactory(std::move(m_previousCamera));
        DemoAppTest::TearDown();
    }

    // The page calls the command; what its function received, or nothing within the wait.
    std::optional<std::string> call(webview::WebView& web, fnd::Value body, std::chrono::seconds wait = 40s) {
        // The body is taken by value, so adding the callback's name leaves the caller's object
        // alone.
        body["callbackMethod"] = "gotFace";
        // Clearing faceAnswer first keeps an earlier call's answer from being taken for this one.
        // String(a) makes the type "string" a sure sign of arrival, even for an empty answer, and
        // the closing 1 gives the script a plain value to return.
        evaluate(web, "window.faceAnswer = undefined;"
                      "window.gotFace = function (a) { window.faceAnswer = String(a); };"
                      "QZMJSBridge(" +
                          body.dump() + "); 1");
        if (!support::spinUntil([&] { return evaluate(web, "typeof window.faceAnswer") == "string"; }, wait))
            return std::nullopt;
        return evaluate(web, "window.faceAnswer").get<std::string>();
    }
    // The reply stays in force for all later requests until it is replaced, so set it before the
    // call that should receive it.
    void reply(std::string body) {
        std::lock_guard lock(m_lock);
        m_reply = std::move(body);
    }
    // The window's colour at a point (in points), as drawn next.
    std::optional<std::array<int, 3>> pixelAt(double x, double y) {
        const std::string shot = m_home + "-face.png";
        auto status = support::awaitAnswer<fnd::Status>(
            [&](auto done) { gtk::saveWindowScreenshotAfterNextFrame(m_host->gtkWindow(), shot, done); },
            10s);
        if (!status || !status->ok()) return std::nullopt;
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(shot.c_str(), nullptr);
        // Setting PORTICO_KEEP_FACE_PNG to a path keeps a copy of the screenshot for inspection,
        // since the file itself is removed just below.
        if (const char* keep = std::getenv("PORTICO_KEEP_FACE_PNG"))
            std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(shot);
        if (!pixbuf) return std::nullopt;
        // The screen is 375 points wide, and the image may hold several pixels per point. With a
        // 750-pixel image the scale is 2, and point (187.5, 292) reads column 375 of row 584.
        const double scale = gdk_pixbuf_get_width(pixbuf) / 375.0;
        // Rows are stepped by rowstride, not width times channels, because a pixbuf may pad its
        // rows. The point must lie inside the window, as nothing here checks its bounds.
        const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + int(y * scale) * gdk_pixbuf_get_rowstride(pixbuf) +
                          int(x * scale) * gdk_pixbuf_get_n_channels(pixbuf);
        std::array<int, 3> rgb{p[0], p[1], p[2]};
        g_object_unref(pixbuf);
        return rgb;
    }

    device::CameraSource::Factory m_previousCamera;
    // Guards m_requests and m_reply, which the server's handlers use on their own threads.
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    // Success without a result list, which is enough for registration; sign-in and verification
    // tests set a matched() reply first.
    std::string m_reply = R"({"error_code":0,"error_msg":"SUCCESS"})";
};

std::string matched(double score) {
    // std::to_string writes six decimals, so 80.5 goes out as 80.500000, still a valid JSON
    // number.
    return R"({"error_code":0,"error_msg":"SUCCESS","result":{"user_list":[{"score":)" +
           std::to_string(score) + R"(,"user_info":"grace"}]}})";
}

TEST_F(FaceCommandsTest, ThePortraitRegistersSignsInAndVerifies) {
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    EXPECT_EQ(call(*web, {{"methodName", "FaceRegister"}, {"account", "grace"}}), "0,注册完毕!");
    // Registering also leaves a file named after the account in the caches folder.
    EXPECT_TRUE(fnd::readFile(fnd::joinPath(fnd::Paths::caches(), "grace")).ok());

    reply(matched(80.5));
    EXPECT_EQ(call(*web, {{"methodName", "FaceDetectLogin"}}), "0,SUCCESS");
    // The pass mark is exclusive: 80.5 signs in, while exactly 80 is refused and the message shows
    // the score with one decimal.
    reply(matched(80));
    EXPECT_EQ(call(*web, {{"methodName", "FaceDetectLogin"}}), "-2,识别失败，请重试(80.0)");
    reply(matched(93));
    EXPECT_EQ(call(*web, {{"methodName", "FaceAccountVerify"}, {"account", "grace"}}), "0,SUCCESS");
    std::lock_guard lock(m_lock);
    // The order is exact: one registration, then a search for each sign-in, the refused one
    // included, and one for the account check, which uses the same search address.
    EXPECT_EQ(m_requests,
              (std::vector<std::string>{"/rest/2.0/face/v3/faceset/user/add", "/rest/2.0/face/v3/search",
                                        "/rest/2.0/face/v3/search", "/rest/2.0/face/v3/search"}));
}

// What the user sees: the portrait in the round window of the white cover, with a prompt above.
TEST_F(FaceCommandsTest, TheCaptureScreenShowsTheCameraInItsWindow) {
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    sdk::IDLFaceLivenessManager::sharedInstance().script({}); // the check goes on: the screen stays
    evaluate(*web, R"(QZMJSBridge({methodName: "FaceLiveness", callbackMethod: "ignored"}); 1)");
    auto root = ui::Application::sharedApplication().keyWindow()->rootViewController();
    std::shared_ptr<FaceBaseViewController> screen;
    // The capture screen is the first child of the presented controller, and the cast gives null
    // for anything else. Waiting for an image as well as visibility makes sure a camera frame has
    // arrived before pixels are read.
    ASSERT_TRUE(support::spinUntil(
        [&] {
            auto shown = root->presentedViewController();
            if (shown && !shown->childViewControllers().empty())
                screen = std::dynamic_pointer_cast<FaceBaseViewController>(shown->childViewControllers()[0]);
            return screen && screen->isVisible() && screen->displayImageView->image();
        },
        20s));
    // The first point is on the window's vertical centre line, inside the round opening; the
    // second is near the left edge, well below it.
    const auto inside = pixelAt(187.5, 292);
    const auto cover = pixelAt(20, 600);
    ASSERT_TRUE(inside && cover);
    // Fails only if all three channels exceed 240, so a bright but tinted pixel still counts as
    // picture. The cover is judged by its sum, which must pass 720: pure white gives 765.
    EXPECT_FALSE((*inside)[0] > 240 && (*inside)[1] > 240 && (*inside)[2] > 240) << "the window shows white";
    EXPECT_GT((*cover)[0] + (*cover)[1] + (*cover)[2], 3 * 240) << "the cover is not white";
}

TEST_F(FaceCommandsTest, LivenessOnAStillPhotoTimesOutAndAScriptedCheckPasses) {
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    // With no script set, the still portrait never passes, so the answer comes from the check's
    // own time limit, which has to end within call()'s 40 seconds.
    EXPECT_EQ(call(*web, {{"methodName", "FaceLiveness"}}), "-1,检测超时");
    // The script goes to the shared manager before the command starts, so the next check follows
    // it.
    sdk::IDLFaceLivenessManager::sharedInstance().script({{20, {}}, {27, {}}, {0, {}}});
    EXPECT_EQ(call(*web, {{"methodName", "FaceLiveness"}}), "0,检测成功");
}

TEST_F(FaceCommandsTest, AClosedGateAndADeniedCameraAnswerNothing) {
    addSettings({{"isFaceLiveness", "0"}});
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    // No answer is the expected result, so the call uses up its whole wait; 3 seconds keeps that
    // short.
    EXPECT_EQ(call(*web, {{"methodName", "FaceRegister"}, {"account", "grace"}}, 3s), std::nullopt);
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "没有开启人脸识别功能");
    // Dismissing this alert clears the way for the camera's one, which is checked below as the
    // presented controller.
    alert->tapAction(0u);

    // The gate is reopened with the page already running, so this part relies on the command
    // reading the setting at call time.
    addSettings({{"isFaceLiveness", "1"}});
    device::testing::FakeCamera camera;
    camera.setOpenError(device::CameraError::Denied);
    EXPECT_EQ(call(*web, {{"methodName", "FaceDetectLogin"}}, 3s), std::nullopt);
    ASSERT_TRUE(support::spinUntil(
        [] {
            return ui::testing::lastAlert() &&
                   ui::testing::lastAlert()->message() == "相机权限受限,请在设置中启用";
        },
        10s));
    auto root = ui::Application::sharedApplication().keyWindow()->rootViewController();
    // The alert is presented straight from the root, so no capture screen is left up beneath it.
    EXPECT_EQ(root->presentedViewController(), ui::testing::lastAlert());
}

} // namespace
} // namespace portico

namespace portico {
namespace {

// The demo's device page: its face buttons register and sign in with the portrait as the camera.
TEST_F(FaceCommandsTest, TheDemoPagesFaceButtonsRegisterAndSignIn) {
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    evaluate(*web, "location.href = '/device.html'; 1");
    // Both conditions are needed: just after the script runs, the old page may still be showing
    // and not loading.
    ASSERT_TRUE(support::spinUntil(
        [&] { return web->URL() == m_server.url("/device.html") && !web->isLoading(); }, 20s));
    // Clicks the button whose data-call JSON names the command, then returns the page's log. The
    // log is emptied first so that an arrow from an earlier press cannot end the wait.
    const auto press = [&](const std::string& command) -> std::string {
        evaluate(*web, "document.getElementById('log').textContent = '';"
                       "Array.from(document.querySelectorAll('button[data-call]')).find(b => "
                       "JSON.parse(b.getAttribute('data-call')).methodName === '" +
                           command + "').click(); 1");
        const std::string logged = "document.getElementById('log').textContent";
        // A timeout is not checked here: the log is returned as it stands, and the caller's
        // comparison fails on it.
        support::spinUntil(
            [&] { return evaluate(*web, logged).get<std::string>().find(" → ") != std::string::npos; }, 40s);
        return evaluate(*web, logged).get<std::string>();
    };
    // The fixture's default success reply serves the registration; the sign-in after it needs a
    // score, hence the new reply.
    const auto first = press("FaceRegister");
    EXPECT_NE(first.find("FaceRegister → 0,注册完毕!"), std::string::npos) << first;
    reply(matched(92.5));
    EXPECT_NE(press("FaceDetectLogin").find("FaceDetectLogin → 0,SUCCESS"), std::string::npos);
}

} // namespace
} // namespace portico
