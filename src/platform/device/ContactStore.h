// The user's contacts: read all of them and add one, behind the user's permission. The program
// installs the desktop's store (EdsContactStore.h): evolution-data-server's address book when the
// desktop has one, else a vCard file of the application's Library ("Contacts.vcf"), which the user's
// address book applications import and export; a desktop asks no permission, so both are authorised.
//
// Threads: main queue only; the answer to an access request arrives on the main queue.
#pragma once

#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace portico::device {

enum class ContactsAuthorization { NotDetermined, Restricted, Denied, Authorized };

struct ContactEmail {
    enum class Label { Home, Work, Other } label = Label::Other;
    std::string address;
    bool operator==(const ContactEmail&) const = default;
};

struct Contact {
    std::string givenName;
    std::string familyName;
    std::vector<std::string> phoneNumbers; // mobile numbers, in the contact's order
    std::vector<ContactEmail> emails;      // in the contact's order
    bool operator==(const Contact&) const = default;
};

class ContactStore {
public:
    virtual ~ContactStore() = default;

    // The installed store (the Library's vCard file unless the program or a test installed another).
    static ContactStore& shared();
    static std::unique_ptr<ContactStore> install(std::unique_ptr<ContactStore> store);

    virtual ContactsAuthorization authorization() const = 0;
    // Asks the user once; `done` gets whether access is granted, or an error text, on the main queue.
    virtual void requestAccess(std::function<void(bool granted, const std::string& error)> done) = 0;
    virtual std::vector<Contact> allContacts() const = 0;
    // Adds the contact; an error when it could not be kept.
    virtual fnd::Status add(const Contact& contact) = 0;
};

// A store on one vCard file (created on the first addition).
std::unique_ptr<ContactStore> makeVCardContactStore(std::string path);

// vCard 3.0 text of contacts, and the contacts of such a text (versions 2.1, 3.0 and 4.0 read: the
// N, TEL and EMAIL lines, folded lines, escapes, quoted-printable names not decoded).
std::string vCardText(const std::vector<Contact>& contacts);
std::vector<Contact> contactsOfVCard(std::string_view text);

} // namespace portico::device
