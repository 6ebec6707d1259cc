/*
 * Checks that the desktop URL opener hands on URLs whose scheme is on its list, refuses the
 * others, and reports the outcome through the main queue. A fake launcher records what was opened.
 * A virtual scheduler holds the answer back until the test runs it, so an immediate answer can be
 * told from a queued one.
 */
#include "platform/device/DesktopUrlOpener.h"

#include "platform/device/testing/FakeLauncher.h"
#include "platform/foundation/testing/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <optional>

namespace portico::device {
namespace {

class DesktopUrlOpenerTest : public ::testing::Test {
protected:
    // What openURL answered, and whether the answer waited for the main queue.
    std::optional<bool> open(DesktopUrlOpener& opener, const std::string& url, bool& synchronous) {
        // Stays empty until the callback has run, which keeps "not answered yet" apart from an
        // answer of false.
        std::optional<bool> result;
        opener.openURL(url, [&](bool ok) { result = ok; });
        // Has to be read before runPending: afterwards a queued answer and an immediate one look
        // the same.
        synchronous = result.has_value();
        m_scheduler->runPending();
        return result;
    }

    fnd::testing::ScopedVirtualScheduler m_scheduler;
    testing::ScopedFakeLauncher m_launcher;
};

TEST_F(DesktopUrlOpenerTest, AllowedSchemesReachTheDesktopOthersNever) {
    DesktopUrlOpener opener;
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/a", true},
        {"HTTP://Example.com/", true}, // schemes compare without case
        {"mailto:someone@example.com", true},
        {"tel:10086", true},
        {"sms:10086", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<b>x</b>", false},
        {"myapp://url=http://a", false},
        {"ftp://example.com/", false},
        {"/relative/path", false},
        {"no scheme at all", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(opener.canOpenURL(c.url), c.opens) << c.url;
        bool synchronous = true;
        // A refused URL is answered too, with false and through the same queue, so a caller need
        // not handle refusal separately.
        EXPECT_EQ(open(opener, c.url, synchronous), c.opens) << c.url;
        EXPECT_FALSE(synchronous) << "the answer comes through the main queue: " << c.url;
    }
    EXPECT_EQ(m_launcher->opened(),
              (std::vector<std::string>{"https://example.com/a", "HTTP://Example.com/",
                                        "mailto:someone@example.com", "tel:10086", "sms:10086"}));
}

TEST_F(DesktopUrlOpenerTest, OwnSchemeListAndAFailingDesktop) {
    // A list given to the constructor replaces the default one, so http is refused here.
    DesktopUrlOpener onlyMail({"mailto"});
    bool synchronous = true;
    EXPECT_FALSE(onlyMail.canOpenURL("http://example.com/"));
    EXPECT_EQ(open(onlyMail, "http://example.com/", synchronous), false);

    // mailto is on this opener's list, so the two false answers below come from the desktop's side
    // and not from the scheme check.
    m_launcher->setDefaultHandlerWorks(false);
    EXPECT_FALSE(onlyMail.canOpenURL("mailto:a@example.com"));
    EXPECT_EQ(open(onlyMail, "mailto:a@example.com", synchronous), false);
    EXPECT_TRUE(m_launcher->opened().empty());
}

} // namespace
} // namespace portico::device
