// Contacts commands: pick one contact, read all of them, add one; each answer goes to the page
// function of its own request while the container lives.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "services/AddressBookTool.h"

#include <algorithm>

namespace portico::commands {

namespace {

void getContact(BridgeCall& call) {
    auto answer = call.laterAnswer();
    AddressBookTool::shareAddressBookTool().getPhoneNumberOnViewController(call.container().viewController(),
                                                                           [answer](std::string text) {
                                                                               // The contact's JSON is
                                                                               // pretty-printed; the page
                                                                               // gets it on one line.
                                                                               std::erase(text, '\n');
                                                                               answer(text);
                                                                           });
}

void getAllContact(BridgeCall& call) {
    AddressBookTool::shareAddressBookTool().getAllContacts(call.laterAnswer());
}

void addContact(BridgeCall& call) {
    const fnd::Value* contact = fnd::find(call.body(), "contact");
    const APeople people = APeople::fromValue(contact ? *contact : fnd::Value::object());
    AddressBookTool::shareAddressBookTool().creatContact(people, call.laterAnswer());
}

} // namespace

fnd::Status plugContacts(BridgeCommandTable& table) {
    return plugRows(
        table, {{"getContact", getContact}, {"getAllContact", getAllContact}, {"addContact", addContact}});
}

} // namespace portico::commands
