// The contact list a page's "pick a contact" shows: one row per contact (name, first number), in a
// navigation bar with a cancel button. Choosing a row closes the list and hands the contact over,
// once; cancelling closes it and hands nothing over.
//
// Threads: main queue only.
#pragma once

#include "platform/device/ContactStore.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace portico {

class ContactPickerController : public ui::ViewController {
public:
    using Pick = std::function<void(const device::Contact& contact)>;
    static constexpr const char* kTitle = "通讯录";
    static constexpr const char* kCancel = "取消";

    // The list in its navigation controller, ready to present.
    static std::shared_ptr<ui::NavigationController> create(std::vector<device::Contact> contacts, Pick pick);

    std::string typeName() const override { return "ContactPickerController"; }
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // What a row shows: the name (given name first), else the first number or address.
    static std::string rowTitle(const device::Contact& contact);

    // The user's choices.
    void choose(std::size_t row);
    void cancel();

    std::shared_ptr<ui::TableView> tableView;

private:
    class Rows;
    std::vector<device::Contact> m_contacts;
    Pick m_pick;
    std::shared_ptr<Rows> m_rows;
};

} // namespace portico
