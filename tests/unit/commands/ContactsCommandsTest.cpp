// Contacts commands through the bridge: the picked contact, all contacts and additions, each answer
// to its own request, nothing without permission.
#include "helpers/BridgeHarness.h"

#include "platform/device/testing/FakeContacts.h"
#include "platform/ui/Window.h"
#include "services/AddressBookTool.h"
#include "services/ContactPickerController.h"
#include "web/PWKWebView.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using device::Contact;
using Label = device::ContactEmail::Label;
using fnd::Value;
using testing::BridgeHarness;

// Runs contacts commands against a fake store, with the harness container inside a key window so
// that the picker has a controller to be presented on. The gate isContacts is open, so whatever is
// withheld is due to the store's permission.
class ContactsCommandsTest : public ::testing::Test {
protected:
    ContactsCommandsTest() : harness(Value{{"isContacts", "1"}}) {
        screen = std::make_shared<ui::ViewController>();
        screen->view()->addSubview(harness.container().shared_from_this());
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Drains the work queued by the set-up, so that it cannot mix with a test's own answers.
        harness.scheduler().runPending();
    }
    // Lets go of the window while the screen, the harness and the store are still alive.
    ~ContactsCommandsTest() override { window.reset(); }

    // Returns the answers given during the call followed by those from queued work. The count is
    // taken after harness.call, so an answer it already returned is not added twice.
    std::vector<std::string> call(const Value& body) {
        auto answers = harness.call(body);
        const auto before = harness.engine().evaluatedScripts().size();
        harness.scheduler().runPending();
        const auto scripts = harness.engine().evaluatedScripts();
        answers.insert(answers.end(), scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end());
        return answers;
    }
    static std::vector<std::string> answer(const std::string& text, const std::string& function = "cb") {
        return {BridgeHarness::answer(function, text)};
    }
    // The picker sits on top of a presented navigation controller. Gives null when nothing, or
    // something else, is presented, so it also tells whether the picker is open.
    std::shared_ptr<ContactPickerController> picker() {
        auto shown = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        return shown ? std::dynamic_pointer_cast<ContactPickerController>(shown->topViewController())
                     : nullptr;
    }

    // Comes before the harness, so the fake store is in place first and goes last.
    device::testing::ScopedFakeContacts store;
    BridgeHarness harness;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
};

TEST_F(ContactsCommandsTest, ContactsBecomeThePagesJson) {
    struct Case {
        const char* name;
        Contact contact;
        const char* json;
    };
    // The keys come in alphabetical order and without blanks. An empty name drops its key, while
    // an empty list stays as []. Of the numbers "" and "3", only "3" is listed.
    const Case cases[] = {
        {"names, numbers, addresses in order",
         {"Jane", "Doe", {"1", "2"}, {{Label::Work, "w@x"}, {Label::Home, "h@x"}}},
         R"({"emails":["w@x","h@x"],"firstName":"Jane","lastName":"Doe","telNums":["1","2"]})"},
        {"no names: left out", {"", "", {"110"}, {}}, R"({"emails":[],"telNums":["110"]})"},
        {"an empty number is not listed",
         {"A", "", {"", "3"}, {}},
         R"({"emails":[],"firstName":"A","telNums":["3"]})"},
        {"quotes, backslash and line break escaped",
         {"O'Brien \"x\"\\\nY", "", {}, {}},
         R"({"emails":[],"firstName":"O'Brien \"x\"\\\nY","telNums":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->contacts = {c.contact};
        // The answer is an array even for a single contact, hence the brackets around each
        // expected object.
        EXPECT_EQ(call({{"methodName", "getAllContact"}, {"callbackMethod", "cb"}}),
                  answer(std::string("[") + c.json + "]"));
    }
    store->contacts.clear();
    // An empty store still answers, with []; silence is kept for missing permission.
    EXPECT_EQ(call({{"methodName", "getAllContact"}, {"callbackMethod", "cb"}}), answer("[]"));
}

TEST_F(ContactsCommandsTest, ThePickedContactIsAnsweredOnOneLineAndACancelAnswersNothing) {
    store->contacts = {{"Jane", "Doe", {"1"}, {}}, {"Li", "Wang", {"138"}, {{Label::Home, "li@x"}}}};
    // The command only opens the picker; the answer has to wait for a choice.
    EXPECT_TRUE(call({{"methodName", "getContact"}, {"callbackMethod", "cb"}}).empty());
    auto list = picker();
    ASSERT_TRUE(list);
    // Called only for its effect: the view is asked for before the table in it is read.
    list->view();
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 2);
    EXPECT_EQ(ContactPickerController::rowTitle(store->contacts[1]), "Li Wang");
    const auto before = harness.engine().evaluatedScripts().size();
    list->choose(1);
    // The second choice must be dropped, or the page would get two answers to one request; the
    // count below allows one.
    list->choose(0); // once only
    harness.scheduler().runPending();
    const auto scripts = harness.engine().evaluatedScripts();
    ASSERT_EQ(scripts.size(), before + 1);
    // Here the JSON is the indented form with its line breaks taken out, so the indentation
    // remains as runs of blanks. This differs from the compact text of getAllContact.
    EXPECT_EQ(
        scripts.back(),
        answer(
            R"({  "emails" : [    "li@x"  ],  "firstName" : "Li",  "lastName" : "Wang",  "telNums" : [    "138"  ]})")
            [0]);
    EXPECT_FALSE(screen->presentedViewController());

    // A new request opens a new picker after the first has finished. Cancelling closes it and
    // leaves the script count where it was.
    call({{"methodName", "getContact"}, {"callbackMethod", "cb"}});
    ASSERT_TRUE(picker());
    picker()->cancel();
    harness.scheduler().runPending();
    EXPECT_EQ(harness.engine().evaluatedScripts().size(), before + 1);
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(ContactsCommandsTest, AnAdditionAnswersWhetherTheStoreKeptIt) {
    // The number 2 among telNums is not text and is left out, so "1" and "3" are kept. Home
    // addresses are stored ahead of work ones, although the request lists the work ones first.
    EXPECT_EQ(call({{"methodName", "addContact"},
                    {"callbackMethod", "cb"},
                    {"contact",
                     {{"firstName", "Jane"},
                      {"telNums", {"1", 2, "3"}},
                      {"workEmails", {"w@x"}},
                      {"homeEmails", {"h@x"}}}}}),
              answer("1"));
    ASSERT_EQ(store->contacts.size(), 1u);
    EXPECT_EQ(store->contacts[0],
              (Contact{"Jane", "", {"1", "3"}, {{Label::Home, "h@x"}, {Label::Work, "w@x"}}}));
    // Names only still make a contact.
    EXPECT_EQ(
        call({{"methodName", "addContact"}, {"callbackMethod", "cb"}, {"contact", {{"lastName", "Doe"}}}}),
        answer("1"));
    // When the store refuses, the page hears "0" and the count stays at the two contacts added
    // before.
    store->failAdd = true;
    EXPECT_EQ(
        call({{"methodName", "addContact"}, {"callbackMethod", "cb"}, {"contact", {{"lastName", "X"}}}}),
        answer("0"));
    EXPECT_EQ(store->contacts.size(), 2u);
}

TEST_F(ContactsCommandsTest, WithoutPermissionNothingIsAnswered) {
    // Each of the three commands stays silent under both statuses, and getContact does not even
    // open the picker. An addition is not answered "0" here: that answer means the store failed to
    // keep the contact.
    for (auto status : {device::ContactsAuthorization::Denied, device::ContactsAuthorization::Restricted}) {
        store->status = status;
        EXPECT_TRUE(call({{"methodName", "getAllContact"}, {"callbackMethod", "cb"}}).empty());
        EXPECT_TRUE(
            call({{"methodName", "addContact"}, {"callbackMethod", "cb"}, {"contact", Value::object()}})
                .empty());
        EXPECT_TRUE(call({{"methodName", "getContact"}, {"callbackMethod", "cb"}}).empty());
        EXPECT_FALSE(screen->presentedViewController());
    }
    EXPECT_TRUE(store->contacts.empty());
    // Asked and refused, or the request failed: nothing either.
    store->status = device::ContactsAuthorization::NotDetermined;
    // The user is asked and says no.
    store->grant = false;
    EXPECT_TRUE(call({{"methodName", "getAllContact"}, {"callbackMethod", "cb"}}).empty());
    store->grant = true;
    // An error outweighs the grant set just above, so there is still no answer.
    store->requestError = "no service";
    EXPECT_TRUE(call({{"methodName", "getAllContact"}, {"callbackMethod", "cb"}}).empty());
}

// Two requests waiting for the user's permission at once: each answer reaches its own function.
TEST_F(ContactsCommandsTest, OverlappingRequestsAnswerTheirOwnFunctions) {
    // Undetermined permission makes each command ask, and holding the requests keeps both open at
    // the same time.
    store->status = device::ContactsAuthorization::NotDetermined;
    store->holdRequests = true;
    call({{"methodName", "getAllContact"}, {"callbackMethod", "first"}});
    call({{"methodName", "addContact"}, {"callbackMethod", "second"}, {"contact", {{"firstName", "A"}}}});
    // Each command makes its own request; the second does not join the first.
    EXPECT_EQ(store->requests, 2);
    const auto before = harness.engine().evaluatedScripts().size();
    // Releases both held requests at once; the answers then come in the order in which the
    // commands were called.
    store->answerRequests();
    harness.scheduler().runPending();
    const auto scripts = harness.engine().evaluatedScripts();
    ASSERT_EQ(scripts.size(), before + 2);
    // The listing is answered from the store as it was before the addition, hence [] and not the
    // new contact.
    EXPECT_EQ(scripts[before], answer("[]", "first")[0]);
    EXPECT_EQ(scripts[before + 1], answer("1", "second")[0]);
}

} // namespace
} // namespace portico
