// The pages' way to the user's contacts: pick one contact on a list screen, read all contacts, or
// add one. Every answer is one text for the page: the JSON of one contact (pretty-printed), the
// compact JSON array of all contacts, or "1"/"0" for an addition.
//
// Each request keeps its own answer block: a request started while another waits answers to its own
// caller, and an addition answers whether the store really kept the contact. Without the user's
// permission a request answers nothing (the reason goes to the log).
//
// Threads: main queue only; answers arrive on the main queue.
#pragma once

#include "platform/device/ContactStore.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico {

// One contact as a page receives it; a name the contact lacks is left out of its JSON.
struct MPeople {
    std::optional<std::string> lastName;
    std::optional<std::string> firstName;
    std::vector<std::string> telNums;
    std::vector<std::string> emails;

    // {"firstName", "lastName", "telNums", "emails"}.
    fnd::Value toValue() const;
};

// A contact a page asks to add, from its "contact" object (non-text entries of the lists skipped).
struct APeople {
    std::string lastName;
    std::string firstName;
    std::vector<std::string> telNums;
    std::vector<std::string> homeEmails;
    std::vector<std::string> workEmails;

    static APeople fromValue(const fnd::Value& contact);
};

class AddressBookTool {
public:
    using Handler = std::function<void(const std::string& text)>;
    static constexpr const char* kNoPermission = "请到设置>隐私>通讯录打开本应用的权限设置";

    static AddressBookTool& shareAddressBookTool();

    // Shows the contact list over `screen`; the chosen contact's JSON, pretty-printed. A cancelled
    // list answers nothing.
    void getPhoneNumberOnViewController(const std::shared_ptr<ui::ViewController>& screen,
                                        Handler complection);
    // The compact JSON array of all contacts ("[]" for none).
    void getAllContacts(Handler handler);
    // Adds the contact: home e-mail addresses before work ones, the numbers as mobile numbers; "1"
    // when the store kept it, else "0".
    void creatContact(const APeople& people, Handler complection);

    // Calls block with true when access is (or becomes) granted; a refusal is logged and nothing
    // is called.
    static void CheckAddressBookAuthorization(std::function<void(bool granted)> block);
    static MPeople contactToPeople(const device::Contact& contact);
    static device::Contact creadRecodios9Later(const APeople& people);
};

} // namespace portico
