/*
 * Reads and adds contacts through the desktop's address book service, exchanging them as vCard
 * text that the vCard functions convert. Opening takes two steps: the factory names a back end and
 * an object path, and that back end must then open the book before it is used. If any of this
 * fails no store is made, and the desktop store turns to the vCard file instead. All bus calls
 * here are synchronous, so each blocks its caller until the reply or the timeout.
 */
#include "platform/device/EdsContactStore.h"

#include "platform/device/DBusCall.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <utility>

namespace portico::device {
namespace {

constexpr const char* kFactoryService = "org.gnome.evolution.dataserver.AddressBook10";
constexpr const char* kFactoryPath = "/org/gnome/evolution/dataserver/AddressBookFactory";
constexpr const char* kFactory = "org.gnome.evolution.dataserver.AddressBookFactory";
constexpr const char* kBook = "org.gnome.evolution.dataserver.AddressBook";
constexpr const char* kSystemBook = "system-address-book";
// Every contact: the query the address book's own clients use for "all".
constexpr const char* kEveryContact = "(contains \"x-evolution-any-field\" \"\")";
// The first open may start the address book's back end.
constexpr int kOpenMilliseconds = 10000;
constexpr int kCallMilliseconds = 5000;

// The reply of a method, or nullptr with the error's text in `error`.
GVariant* callNow(GDBusConnection* bus, const std::string& name, const std::string& path,
                  const char* interface, const char* method, GVariant* parameters, const char* replyType,
                  int milliseconds, std::string& error) {
    GError* failure = nullptr;
    // The call consumes floating parameters, so callers pass a fresh g_variant_new and do not
    // release it. A reply that is not nullptr belongs to the caller.
    GVariant* reply = g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), interface, method,
                                                  parameters, G_VARIANT_TYPE(replyType),
                                                  G_DBUS_CALL_FLAGS_NONE, milliseconds, nullptr, &failure);
    if (failure) {
        error = failure->message ? failure->message : "?";
        g_error_free(failure);
    }
    return reply;
}

// Takes over the bus reference it is given. It is made only after the back end has answered Open,
// so its methods do not check for an open book.
class EdsContactStore : public ContactStore {
public:
    EdsContactStore(GDBusConnection* bus, std::string name, std::string path)
        : m_bus(bus), m_name(std::move(name)), m_path(std::move(path)) {}
    ~EdsContactStore() override {
        std::string ignored;
        // Close needs the connection, so it comes before the reference is dropped. Its failure is
        // ignored, since the store is going either way, but destruction can wait up to five
        // seconds for the answer.
        if (GVariant* closed =
                callNow(m_bus, m_name, m_path, kBook, "Close", nullptr, "()", kCallMilliseconds, ignored))
            g_variant_unref(closed);
        g_object_unref(m_bus);
    }

    ContactsAuthorization authorization() const override { return ContactsAuthorization::Authorized; }

    void requestAccess(std::function<void(bool, const std::string&)> done) override {
        fnd::Scheduler::main().async([done = std::move(done)] { done(true, ""); });
    }

    std::vector<Contact> allContacts() const override {
        std::string error;
        GVariant* reply = callNow(m_bus, m_name, m_path, kBook, "GetContactList",
                                  g_variant_new("(s)", kEveryContact), "(as)", kCallMilliseconds, error);
        if (!reply) {
            log::info("contacts", "the address book cannot be read: " + error);
            // The caller sees a failed read as an empty list; only the log tells the two apart.
            return {};
        }
        GVariant* cards = g_variant_get_child_value(reply, 0);
        std::string text;
        for (gsize i = 0, n = g_variant_n_children(cards); i < n; ++i) {
            const gchar* card = nullptr;
            g_variant_get_child(cards, i, "&s", &card);
            // The card is lent by the list, so it is copied here before the list is released.
            text += card;
            // A card without a final line break would otherwise join its END to the next BEGIN,
            // and the parser would skip that next card. Surplus blank lines do no harm, as it
            // ignores them.
            text += "\r\n";
        }
        g_variant_unref(cards);
        g_variant_unref(reply);
        return contactsOfVCard(text);
    }

    fnd::Status add(const Contact& contact) override {
        const std::string card = vCardText({contact});
        // "^as" reads a C array up to its nullptr, so the terminator is required.
        const gchar* cards[] = {card.c_str(), nullptr};
        std::string error;
        GVariant* reply = callNow(m_bus, m_name, m_path, kBook, "CreateContacts",
                                  g_variant_new("(^asu)", cards, 0u), "(as)", kCallMilliseconds, error);
        if (!reply) return fnd::Error{"contacts", 0, "the address book did not keep the contact: " + error};
        g_variant_unref(reply);
        return fnd::Ok{};
    }

private:
    GDBusConnection* m_bus;
    std::string m_name; // the back end the factory named
    std::string m_path;
};

// Chooses at the first use, so that the program does not wait for the address book at its start.
class DesktopContactStore : public ContactStore {
public:
    DesktopContactStore(std::string vCardPath, std::string sessionBusAddress)
        : m_vCardPath(std::move(vCardPath)), m_address(std::move(sessionBusAddress)) {}

    ContactsAuthorization authorization() const override { return chosen().authorization(); }
    void requestAccess(std::function<void(bool, const std::string&)> done) override {
        chosen().requestAccess(std::move(done));
    }
    std::vector<Contact> allContacts() const override { return chosen().allContacts(); }
    fnd::Status add(const Contact& contact) override { return chosen().add(contact); }

private:
    ContactStore& chosen() const {
        // The choice is made once and kept: an address book that becomes available later is not
        // picked up by this object. The const readers come through here too, hence the mutable
        // member.
        if (!m_chosen) {
            // The first use can block for long: up to two questions of one second and two opening
            // calls of ten, about 22 seconds besides connecting.
            m_chosen = makeEdsContactStore(m_address);
            if (!m_chosen) m_chosen = makeVCardContactStore(m_vCardPath);
        }
        return *m_chosen;
    }

    std::string m_vCardPath;
    std::string m_address;
    mutable std::unique_ptr<ContactStore> m_chosen;
};

} // namespace

std::unique_ptr<ContactStore> makeEdsContactStore(const std::string& sessionBusAddress) {
    GDBusConnection* bus = dbus::connect(G_BUS_TYPE_SESSION, sessionBusAddress, "contacts");
    // hasService() answers false for a null bus, so a missing bus and a missing service both end
    // here, and only the second has a reference to drop.
    if (!dbus::hasService(bus, kFactoryService)) {
        if (bus) g_object_unref(bus);
        return nullptr;
    }
    std::string error;
    GVariant* opened = callNow(bus, kFactoryService, kFactoryPath, kFactory, "OpenAddressBook",
                               g_variant_new("(s)", kSystemBook), "(ss)", kOpenMilliseconds, error);
    std::string path, name;
    if (opened) {
        const gchar* p = nullptr;
        const gchar* n = nullptr;
        g_variant_get(opened, "(&s&s)", &p, &n);
        // Both strings are lent by the reply and must be copied before it is released. The path
        // comes first in the reply, then the name.
        path = p;
        name = n;
        g_variant_unref(opened);
    }
    // The back end the factory named is asked to open the book before any read.
    GVariant* ready = g_variant_is_object_path(path.c_str()) && g_dbus_is_name(name.c_str())
                          ? callNow(bus, name, path, kBook, "Open", nullptr, "(as)", kOpenMilliseconds, error)
                          : nullptr;
    // Also reached when the factory call failed: path and name are then empty, the checks above
    // reject them, and Open is not sent. If the factory answered with an unusable path or name,
    // the logged error is empty.
    if (!ready) {
        log::info("contacts", "the desktop's address book does not open: " + error);
        g_object_unref(bus);
        return nullptr;
    }
    g_variant_unref(ready);
    // The bus reference passes to the store, whose destructor drops it; the failing paths above
    // each drop it themselves.
    return std::make_unique<EdsContactStore>(bus, std::move(name), std::move(path));
}

std::unique_ptr<ContactStore> makeDesktopContactStore(std::string vCardPath, std::string sessionBusAddress) {
    return std::make_unique<DesktopContactStore>(std::move(vCardPath), std::move(sessionBusAddress));
}

} // namespace portico::device
