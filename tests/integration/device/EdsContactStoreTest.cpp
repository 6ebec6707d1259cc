// The address-book backend against evolution-data-server's factory and local address book played on
// a private message bus: its contacts read from their vCards, an addition kept, a book that refuses
// it; a factory that does not open the book, a desktop without one, and the vCard file then.
#include "platform/device/EdsContactStore.h"
#include "helpers/PlayedBusService.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace portico {
namespace {

using device::Contact;
using device::ContactEmail;
using portico::testing::PlayedBusService;

// These tests run the real contact store against a played D-Bus service that answers from a `Book`
// held in memory. A test fills the book, starts the service and passes its bus address to the
// store factory. The store asks for the book through OpenAddressBook, then opens, lists, adds to
// and closes it, and one handler answers all of these calls. The signatures here must agree with
// the GVariant formats that the handler unpacks and returns.
constexpr const char* kIntrospection = R"(<node>
<interface name='org.gnome.evolution.dataserver.AddressBookFactory'>
  <method name='OpenAddressBook'>
    <arg type='s' direction='in'/><arg type='s' direction='out'/><arg type='s' direction='out'/>
  </method>
</interface>
<interface name='org.gnome.evolution.dataserver.AddressBook'>
  <method name='Open'><arg type='as' direction='out'/></method>
  <method name='Close'/>
  <method name='GetContactList'><arg type='s' direction='in'/><arg type='as' direction='out'/></method>
  <method name='CreateContacts'>
    <arg type='as' direction='in'/><arg type='u' direction='in'/><arg type='as' direction='out'/>
  </method>
</interface>
</node>)";

constexpr const char* kFactoryPath = "/org/gnome/evolution/dataserver/AddressBookFactory";
// OpenAddressBook hands out this path and the name below as its reply, so both must also be
// registered with the service for later calls to arrive.
constexpr const char* kBookPath = "/org/gnome/evolution/dataserver/Subprocess/1/2";
constexpr const char* kBackendName = "org.gnome.evolution.dataserver.Subprocess.Backend.AddressBookx1x2";

// What the played address book holds and does; shared with the service's thread.
struct Book {
    // The handler holds this for the whole of each call; the tests set the fields before the
    // service starts.
    std::mutex lock;
    // Raw vCard texts in the order they are listed; additions go at the end.
    std::vector<std::string> cards;
    // When false, OpenAddressBook answers with an error and no store is made.
    bool opens = true;
    // Affects CreateContacts alone: a read-only book still opens and lists its cards.
    bool writable = true;
    std::vector<guint32> flags; // of each CreateContacts
};

// The handler captures the shared pointer by value, so the book lives as long as the handler does,
// even if the test lets go of it first.
std::unique_ptr<PlayedBusService> playAddressBook(std::shared_ptr<Book> book) {
    return std::make_unique<PlayedBusService>(
        kIntrospection,
        std::vector<PlayedBusService::Object>{
            {kFactoryPath, "org.gnome.evolution.dataserver.AddressBookFactory"},
            {kBookPath, "org.gnome.evolution.dataserver.AddressBook"}},
        std::vector<std::string>{"org.gnome.evolution.dataserver.AddressBook10", kBackendName},
        [book](PlayedBusService&, const std::string&, const std::string& method, GVariant* parameters,
               GDBusMethodInvocation* invocation) {
            std::lock_guard lock(book->lock);
            // Each invocation must be answered exactly once, so every branch returns together with
            // its reply or its error.
            auto fail = [invocation](const char* name, const char* text) {
                g_dbus_method_invocation_return_dbus_error(invocation, name, text);
            };
            if (method == "OpenAddressBook") {
                const gchar* uid = nullptr;
                // "&s" borrows the string from the parameters, so it is not freed here.
                g_variant_get(parameters, "(&s)", &uid);
                if (!book->opens || std::string(uid) != "system-address-book")
                    return fail("org.gnome.evolution.dataserver.Error.NoSuchBook", "no such book");
                return g_dbus_method_invocation_return_value(invocation,
                                                             g_variant_new("(ss)", kBookPath, kBackendName));
            }
            if (method == "Open") {
                // "^as" reads a null-terminated array; one holding just the terminator gives an
                // empty list.
                const gchar* none[] = {nullptr};
                return g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", none));
            }
            // The query argument is ignored and every card is returned.
            if (method == "GetContactList") {
                std::vector<const gchar*> all;
                for (const auto& card : book->cards)
                    all.push_back(card.c_str());
                all.push_back(nullptr);
                return g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", all.data()));
            }
            if (method == "CreateContacts") {
                if (!book->writable)
                    return fail("org.gnome.evolution.dataserver.Error.PermissionDenied",
                                "the book is read-only");
                gchar** cards = nullptr;
                guint32 flags = 0;
                // "^as" allocates a copy of the array and its strings, which the g_strfreev below
                // releases once the cards are stored.
                g_variant_get(parameters, "(^asu)", &cards, &flags);
                book->flags.push_back(flags);
                std::vector<std::string> uids;
                for (gchar** card = cards; card && *card; ++card) {
                    book->cards.push_back(*card);
                    // The id comes from the size after insertion: with two cards already held, the
                    // next becomes pas-id-3.
                    uids.push_back("pas-id-" + std::to_string(book->cards.size()));
                }
                g_strfreev(cards);
                // These pointers borrow from `uids`, so they are gathered only after it has
                // stopped growing, since growth could move the strings.
                std::vector<const gchar*> out;
                for (const auto& uid : uids)
                    out.push_back(uid.c_str());
                out.push_back(nullptr);
                return g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", out.data()));
            }
            // A null value stands for an empty result, which fits a method that declares no
            // output.
            g_dbus_method_invocation_return_value(invocation, nullptr); // Close
        });
}

// As the address book writes them: its own fields beside the ones read.
const char* const kLiLei = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pas-id-1\r\nFN:Li Lei\r\nN:Li;Lei;;;\r\n"
                           "X-EVOLUTION-FILE-AS:Li\\, Lei\r\nTEL;TYPE=CELL:138 0000 0000\r\n"
                           "EMAIL;TYPE=WORK:lei@work.example\r\nEMAIL;TYPE=HOME:lei@home.example\r\n"
                           "REV:2026-12-18T05:00:00Z\r\nEND:VCARD";
// This card has no FN, so the name must come from N. Its "\;" is an escaped semicolon that belongs
// to the given name, and the semicolons after it separate empty fields.
const char* const kOBrien = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pas-id-2\r\nN:O'Brien;Seán \"x\"\\;;;;\r\n"
                            "TEL;TYPE=CELL:+353 1 234\r\nTEL;TYPE=WORK,VOICE:+353 1 999\r\nEND:VCARD";

TEST(EdsContactStoreTest, TheLocalAddressBookIsReadAndKeepsWhatIsAdded) {
    auto book = std::make_shared<Book>();
    book->cards = {kLiLei, kOBrien};
    auto service = playAddressBook(book);
    ASSERT_TRUE(service->ready()) << "no private message bus (dbus-daemon)";
    auto store = device::makeEdsContactStore(service->address());
    ASSERT_TRUE(store);
    EXPECT_TRUE(service->received("Open")); // the book is opened on the back end the factory named
    EXPECT_EQ(store->authorization(), device::ContactsAuthorization::Authorized);

    // N lists the family name first, while Contact takes the given name first: "Li;Lei" becomes
    // {"Lei", "Li"}.
    const std::vector<Contact> read = {
        {"Lei",
         "Li",
         {"138 0000 0000"},
         {{ContactEmail::Label::Work, "lei@work.example"}, {ContactEmail::Label::Home, "lei@home.example"}}},
        {"Seán \"x\";", "O'Brien", {"+353 1 234", "+353 1 999"}, {}},
    };
    EXPECT_EQ(store->allContacts(), read);

    const Contact added{"Meimei", "Han", {"139 1111 2222"}, {{ContactEmail::Label::Home, "mm@home.example"}}};
    ASSERT_TRUE(store->add(added).ok());
    // One entry means that the single add made a single CreateContacts call, with flags 0.
    EXPECT_EQ(book->flags, std::vector<guint32>{0});
    auto now = store->allContacts();
    ASSERT_EQ(now.size(), 3u);
    // The handler appends, so the addition follows the two initial cards; equality shows that
    // name, phone and labelled email survive the trip through a vCard.
    EXPECT_EQ(now.back(), added);

    // Destroying the store is what must send Close.
    store.reset();
    EXPECT_TRUE(service->received("Close"));
}

// A read-only book still yields a store whose add fails; the vCard file takes over where no store
// can be made.
TEST(EdsContactStoreTest, ARefusedBookOrNoFactoryFallsBackToTheVCardFile) {
    auto book = std::make_shared<Book>();
    book->writable = false;
    auto readOnly = playAddressBook(book);
    ASSERT_TRUE(readOnly->ready()) << "no private message bus (dbus-daemon)";
    auto store = device::makeEdsContactStore(readOnly->address());
    ASSERT_TRUE(store);
    const auto kept = store->add(Contact{"Lei", "Li", {"1"}, {}});
    ASSERT_FALSE(kept.ok());
    // The text comes from the handler's D-Bus error, so the cause must reach the caller.
    EXPECT_NE(kept.error().message.find("read-only"), std::string::npos) << kept.error().message;
    EXPECT_TRUE(store->allContacts().empty());

    auto closed = std::make_shared<Book>();
    closed->opens = false;
    auto refusing = playAddressBook(closed);
    ASSERT_TRUE(refusing->ready());
    EXPECT_FALSE(device::makeEdsContactStore(refusing->address()));

    // A bus on which no address book service was started; the address check confirms that the bus
    // itself is running.
    testing::PrivateMessageBus empty;
    ASSERT_FALSE(empty.address().empty());
    EXPECT_FALSE(device::makeEdsContactStore(empty.address()));
    // The desktop's store on such a desktop keeps contacts in the vCard file.
    testing::TempFolder folder("contacts");
    auto desktop = device::makeDesktopContactStore(folder / "Contacts.vcf", empty.address());
    const Contact someone{"Lei", "Li", {"138"}, {}};
    ASSERT_TRUE(desktop->add(someone).ok());
    // A second store opened on the same file shows that the contact was written to disk and not
    // just held by the first.
    EXPECT_EQ(device::makeVCardContactStore(folder / "Contacts.vcf")->allContacts(),
              std::vector<Contact>{someone});
}

} // namespace
} // namespace portico
