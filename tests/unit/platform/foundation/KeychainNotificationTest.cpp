/*
 * Checks the file keychain, the notification center and the reset that clears shared state between
 * tests. Keychain items are written through the shared object and read back by a second one on the
 * same file. The notification tests count calls to show who receives a post while observers come
 * and go. The reset tests show that a new home and a default center without observers follow a
 * reset.
 */
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/foundation/testing/Reset.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace portico::fnd {
namespace {

TEST(KeychainTest, FileKeychainKeepsItemsInAPrivateFile) {
    // Goes before setHome, since a reset picks a new home and would discard the one set here.
    testing::reset();
    portico::testing::TempFolder dir;
    Paths::setHome(dir / "home");
    std::string path = FileKeychain::defaultPath();
    EXPECT_EQ(path, dir / "home/Library/Keychain/keychain.plist");
    {
        auto& keychain = Keychain::shared();
        EXPECT_EQ(keychain.get("svc", "acct"), std::nullopt);
        // Six bytes, beginning with a NUL and ending in 0xFF: a value is raw bytes, and the reread
        // below has to return all six.
        ASSERT_TRUE(keychain.set("svc", "acct", std::string("\0uuid\xff", 6)).ok());
        ASSERT_TRUE(keychain.set("svc", "other", "2").ok());
        ASSERT_TRUE(keychain.set("svc2", "acct", "3").ok());
        ASSERT_TRUE(keychain.remove("svc", "other").ok());
        // Removing an item that is not there counts as success, so callers need not look first.
        ASSERT_TRUE(keychain.remove("nothing", "here").ok());
    }
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir / "home/Library/Keychain").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    FileKeychain reread(path);
    EXPECT_EQ(reread.get("svc", "acct"), std::string("\0uuid\xff", 6));
    EXPECT_EQ(reread.get("svc", "other"), std::nullopt);
    // Service and account together name an item: removing svc/other left both svc/acct and
    // svc2/acct in place.
    EXPECT_EQ(reread.get("svc2", "acct"), "3");
    // The home lies in dir, which ends with this test, so the shared state must stop pointing
    // there.
    testing::reset();
}

TEST(KeychainTest, ScopedMemoryKeychainReplacesTheSharedOne) {
    testing::ScopedMemoryKeychain memory;
    // Compares addresses: the shared keychain is the memory one itself, which is why failWrites
    // below also affects calls through shared().
    EXPECT_EQ(&Keychain::shared(), &*memory);
    ASSERT_TRUE(Keychain::shared().set("s", "a", "v").ok());
    EXPECT_EQ(memory->get("s", "a"), "v");
    memory->failWrites = true;
    EXPECT_FALSE(Keychain::shared().set("s", "a", "w").ok());
    // A failed write leaves the earlier value as it was.
    EXPECT_EQ(memory->get("s", "a"), "v");
}

TEST(NotificationCenterTest, DeliversByNameWithObjectAndUserInfo) {
    NotificationCenter center;
    std::vector<std::string> seen;
    auto a = center.addObserver("login", [&](const Notification& n) {
        seen.push_back("a:" + n.object.get<std::string>() + ":" + n.userInfo["id"].dump());
    });
    // An empty name subscribes to posts whatever their name. The variable is not used again but
    // has to stay in scope, because destroying an observer ends its subscription.
    auto all = center.addObserver("", [&](const Notification& n) { seen.push_back("all:" + n.name); });
    center.post("login", "user", Value{{"id", 7}});
    center.post("logout");
    EXPECT_EQ(seen, (std::vector<std::string>{"a:user:7", "all:login", "all:logout"}));

    a.remove();
    EXPECT_FALSE(a.active());
    seen.clear();
    center.post("login", "user");
    EXPECT_EQ(seen, (std::vector<std::string>{"all:login"}));
}

TEST(NotificationCenterTest, RemovalDuringDeliveryAndByDestruction) {
    NotificationCenter center;
    int first = 0, second = 0, added = 0;
    // Declared before the first observer, whose callback holds both by reference although they are
    // filled in later.
    NotificationCenter::Observer secondObserver;
    NotificationCenter::Observer late;
    auto firstObserver = center.addObserver("n", [&](const Notification&) {
        ++first;
        // Removes an observer whose turn has not yet come in the delivery under way; it must be
        // skipped, so second stays 0.
        secondObserver.remove();
        // Without the check the second post would add a new observer and replace the one whose
        // calls are counted.
        if (!late.active()) late = center.addObserver("n", [&](const Notification&) { ++added; });
    });
    secondObserver = center.addObserver("n", [&](const Notification&) { ++second; });
    center.post("n");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(added, 0); // added during delivery: sees only later posts
    {
        // Goes out of scope before the next post, so destruction alone has to end the
        // subscription, without a call to remove().
        auto scoped = center.addObserver("n", [&](const Notification&) { ++second; });
    }
    center.post("n");
    EXPECT_EQ(second, 0);
    EXPECT_EQ(added, 1);

    // An observer may outlive its center.
    auto orphan = std::make_unique<NotificationCenter>();
    auto token = orphan->addObserver("x", [](const Notification&) {});
    orphan.reset();
    // The center is already gone, so the removal has to do nothing and not reach for it.
    token.remove();
}

TEST(ResetTest, EachResetGivesAFreshPrivateHome) {
    testing::reset();
    std::string first = Paths::home();
    UserDefaults::standardUserDefaults().setInteger("leak", 1);
    // Saves the value to the first home, so the 0 read later shows that the new home does not see
    // that file.
    UserDefaults::standardUserDefaults().synchronize();
    testing::reset();
    EXPECT_NE(Paths::home(), first);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("leak"), 0);
    const char* realHome = std::getenv("HOME");
    // Has to hold before the next line, as rfind must not be given a null pointer.
    ASSERT_NE(realHome, nullptr);
    // rfind returns 0 here only if the path begins with $HOME, so this asserts that the test home
    // is not under the user's real one.
    EXPECT_NE(Paths::home().rfind(realHome, 0), 0u) << Paths::home();
    testing::reset();
}

TEST(NotificationCenterTest, ResetDropsObserversOfTheDefaultCenter) {
    int calls = 0;
    auto observer =
        NotificationCenter::defaultCenter().addObserver("n", [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post("n");
    testing::reset();
    NotificationCenter::defaultCenter().post("n");
    // Only the post before the reset counts, although the observer object is still held.
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace portico::fnd
