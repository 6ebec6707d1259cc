// Downloads that a page starts on its own: an advertisement frame of another site clicks an
// `<a download>` from script and the server names the file. Nothing may land in the user's download
// folder or home, and a file of the same name there stays as it was.
#include "gtk/WebKitEngine.h"
#include "helpers/PorticoTest.h"
#include "helpers/gtk/ContainerPage.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/testing/LogCapture.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace portico {
namespace {

namespace fs = std::filesystem;
using testing::ContainerPage;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EngineDownloadsTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        gtk::installWebKitEngine();
        // The server names the file as the page asks; the body is what an attacker would write.
        server.server().Get("/file", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("Content-Disposition",
                                "attachment; filename=\"" + request.get_param_value("name") + "\"");
            response.set_content("written by a page", "application/octet-stream");
        });
        ASSERT_TRUE(server.start());
        portico::testing::installSettings({{"MainUrl", server.url("/index.html")}});
    }

    support::LoopbackServer server;
};

TEST_F(EngineDownloadsTest, AForeignFramesScriptedDownloadsChangeNoFileOfTheUser) {
    // WebKit's own choice of folder: the download folder, or home when none is set.
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    const std::vector<fs::path> folders = {downloads ? downloads : g_get_home_dir(), g_get_home_dir()};
    const std::string tag = std::to_string(getpid());
    const fs::path victim = folders[0] / ("portico-report-" + tag + ".pdf");
    fs::create_directories(folders[0]);
    std::ofstream(victim) << "the user's report";
    // The names the server gives, and where WebKit would have put them.
    const std::vector<std::string> names = {victim.filename().string(), ".portico-" + tag + "rc",
                                            "../../portico-pwned-" + tag + ".txt"};
    const std::vector<std::string> written = {"portico-" + tag + "rc", "portico-pwned-" + tag + ".txt"};

    // One advertisement frame per name, each clicking once from script.
    server.serve("/ad.html", "<html><body><script>var a=document.createElement('a');"
                             "a.href='/file?name='+encodeURIComponent(decodeURIComponent(location.hash.slice(1)));"
                             "a.download='';document.body.appendChild(a);a.click();</script></body></html>");
    std::string frames;
    for (const auto& name : names)
        frames += "<iframe src='" + server.urlWithHost("localhost", "/ad.html") + "#" +
                  fnd::percentEncode(name, fnd::kUrlUnreserved) + "'></iframe>";
    server.serve("/index.html", "<html><body>" + frames + "</body></html>");

    fnd::testing::LogCapture log;
    ContainerPage page;
    ASSERT_TRUE(page.load(server.url("/index.html")));
    auto cancelled = [&] {
        int count = 0;
        for (const auto& line : log.lines())
            if (line.find("cancelled a download") != std::string::npos) ++count;
        return count;
    };
    auto touched = [&] {
        bool any = !fs::exists(victim) || contentsOf(victim) != "the user's report";
        for (const auto& folder : folders)
            for (const auto& name : written)
                any = any || fs::exists(folder / name);
        return any;
    };
    // Either every download was refused, or one of them reached the user's folders.
    support::spinUntil([&] { return cancelled() >= 3 || touched(); }, std::chrono::seconds(20));

    EXPECT_EQ(cancelled(), 3);
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_EQ(contentsOf(victim), "the user's report");
    for (const auto& folder : folders)
        for (const auto& name : written)
            EXPECT_FALSE(fs::exists(folder / name)) << (folder / name);
    // The log names where a download came from, not its address's path or query.
    EXPECT_TRUE(log.contains("from http://localhost"));
    EXPECT_FALSE(log.contains("/file?name"));

    fs::remove(victim);
    for (const auto& folder : folders)
        for (const auto& name : written)
            fs::remove(folder / name);
}

} // namespace
} // namespace portico
