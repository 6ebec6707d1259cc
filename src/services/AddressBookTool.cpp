/*
 * Hands the device's contacts out as JSON text and saves new ones. Picking, listing and adding all
 * pass through CheckAddressBookAuthorization first, and their handlers run only once access is
 * granted. On the way out a device contact becomes an MPeople and then a JSON value; on the way in
 * an APeople becomes a device contact.
 */
#include "services/AddressBookTool.h"

#include "platform/foundation/Log.h"
#include "services/ContactPickerController.h"
#include "web/JsonHelpers.h"

namespace portico {

namespace {

constexpr const char* kLogArea = "contacts";

std::vector<std::string> textsOf(const fnd::Value& contact, const char* key) {
    std::vector<std::string> texts;
    const fnd::Value* list = fnd::find(contact, key);
    // A missing key or a value that is not an array gives an empty list, and items that are not
    // strings are skipped, so ["1", 2] yields only "1".
    if (!list || !list->is_array()) return texts;
    for (const auto& item : *list)
        if (item.is_string()) texts.push_back(item.get<std::string>());
    return texts;
}

std::string textOr(const fnd::Value& contact, const char* key) {
    const fnd::Value* v = fnd::find(contact, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

} // namespace

fnd::Value MPeople::toValue() const {
    // Both lists are written even when empty, while a name appears only if set: a contact with no
    // details gives empty telNums and emails and no name keys.
    fnd::Value v = {{"telNums", telNums}, {"emails", emails}};
    if (firstName) v["firstName"] = *firstName;
    if (lastName) v["lastName"] = *lastName;
    return v;
}

APeople APeople::fromValue(const fnd::Value& contact) {
    APeople p;
    p.firstName = textOr(contact, "firstName");
    p.lastName = textOr(contact, "lastName");
    p.telNums = textsOf(contact, "telNums");
    p.homeEmails = textsOf(contact, "homeEmails");
    p.workEmails = textsOf(contact, "workEmails");
    return p;
}

AddressBookTool& AddressBookTool::shareAddressBookTool() {
    static AddressBookTool tool;
    return tool;
}

// The block runs within this call when access is already granted, but later when the user must
// first be asked, so callers must not capture references to their locals.
void AddressBookTool::CheckAddressBookAuthorization(std::function<void(bool)> block) {
    auto& store = device::ContactStore::shared();
    switch (store.authorization()) {
    case device::ContactsAuthorization::Authorized:
        block(true);
        return;
    case device::ContactsAuthorization::NotDetermined:
        store.requestAccess([block = std::move(block)](bool granted, const std::string& error) {
            // An error is logged and ends the request without running the block. A plain refusal
            // does run it, with false, which is why callers test granted.
            if (!error.empty()) {
                log::info(kLogArea, "Error: " + error);
                return;
            }
            block(granted);
        });
        return;
    case device::ContactsAuthorization::Restricted:
    case device::ContactsAuthorization::Denied:
        log::info(kLogArea, kNoPermission);
        return;
    }
}

MPeople AddressBookTool::contactToPeople(const device::Contact& contact) {
    MPeople p;
    // An empty name stays unset, so that toValue leaves its key out.
    if (!contact.givenName.empty()) p.firstName = contact.givenName;
    if (!contact.familyName.empty()) p.lastName = contact.familyName;
    for (const auto& number : contact.phoneNumbers)
        if (!number.empty()) p.telNums.push_back(number);
    for (const auto& email : contact.emails)
        if (!email.address.empty()) p.emails.push_back(email.address);
    return p;
}

device::Contact AddressBookTool::creadRecodios9Later(const APeople& people) {
    device::Contact c;
    c.givenName = people.firstName;
    c.familyName = people.lastName;
    c.phoneNumbers = people.telNums;
    // Home addresses come before work ones, each with its label. contactToPeople keeps only the
    // addresses, so the label does not survive a trip back.
    for (const auto& address : people.homeEmails)
        c.emails.push_back({device::ContactEmail::Label::Home, address});
    for (const auto& address : people.workEmails)
        c.emails.push_back({device::ContactEmail::Label::Work, address});
    return c;
}

void AddressBookTool::getPhoneNumberOnViewController(const std::shared_ptr<ui::ViewController>& screen,
                                                     Handler complection) {
    // The access question may be answered after the screen has gone. A weak pointer avoids keeping
    // it alive, and no picker is shown then.
    std::weak_ptr<ui::ViewController> weakScreen = screen;
    CheckAddressBookAuthorization([weakScreen, complection = std::move(complection)](bool granted) {
        auto screen = weakScreen.lock();
        if (!granted || !screen) return;
        auto picker = ContactPickerController::create(
            device::ContactStore::shared().allContacts(), [complection](const device::Contact& contact) {
                const auto text = dataTOjsonString(contactToPeople(contact).toValue());
                log::info(kLogArea, "picked a contact");
                // If no JSON text could be made, the handler still runs, with an empty string.
                complection(text.value_or(""));
            });
        screen->presentViewController(picker, ui::Animated::Yes);
    });
}

void AddressBookTool::getAllContacts(Handler handler) {
    CheckAddressBookAuthorization([handler = std::move(handler)](bool granted) {
        if (!granted) return;
        fnd::Value all = fnd::Value::array();
        for (const auto& contact : device::ContactStore::shared().allContacts())
            all.push_back(contactToPeople(contact).toValue());
        // Bytes that are not valid UTF-8 are replaced; the default error handler would throw on
        // them. The indent of -1 keeps the text on one line.
        handler(all.dump(-1, ' ', false, fnd::Value::error_handler_t::replace));
    });
}

void AddressBookTool::creatContact(const APeople& people, Handler complection) {
    // The record is built before access is checked and held by value, since people is a reference
    // that may be gone when the answer comes.
    CheckAddressBookAuthorization([record = creadRecodios9Later(people), complection](bool granted) {
        if (!granted) return;
        const auto saved = device::ContactStore::shared().add(record);
        if (!saved) log::info(kLogArea, "the contact was not saved: " + saved.error().message);
        complection(saved ? "1" : "0");
    });
}

} // namespace portico
