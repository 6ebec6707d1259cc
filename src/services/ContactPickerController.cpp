/*
 * Lists contacts in a table and hands the chosen one to a callback. create() fills the controller
 * and wraps it for presenting; once the view loads, a Rows object serves the table straight from
 * m_contacts and sends taps back to choose(). m_pick makes the answer happen once: an accepted
 * choice and a cancel both empty it.
 */
#include "services/ContactPickerController.h"

#include <algorithm>

namespace portico {

// Adapter between the table and the controller. It holds a plain reference, so it must not be
// called after the controller is gone; the controller keeps it in m_rows.
class ContactPickerController::Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit Rows(ContactPickerController& owner) : m_owner(owner) {}

    long numberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(m_owner.m_contacts.size());
    }

    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override {
        auto cell = table.dequeueReusableCell("contact");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "contact");
        const auto& contact = m_owner.m_contacts.at(static_cast<std::size_t>(path.row));
        cell->textLabel()->setText(rowTitle(contact));
        // A reused cell still shows its previous contact, so the second line is set even when
        // there is no number.
        cell->detailTextLabel()->setText(contact.phoneNumbers.empty() ? "" : contact.phoneNumbers.front());
        return cell;
    }

    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override {
        m_owner.choose(static_cast<std::size_t>(path.row));
    }

private:
    ContactPickerController& m_owner;
};

std::shared_ptr<ui::NavigationController>
ContactPickerController::create(std::vector<device::Contact> contacts, Pick pick) {
    auto list = std::make_shared<ContactPickerController>();
    list->m_contacts = std::move(contacts);
    list->m_pick = std::move(pick);
    list->setTitle(kTitle);
    // The list owns this button through its navigation item; a strong pointer in the handler would
    // make a cycle and neither would be freed.
    std::weak_ptr<ContactPickerController> weak = list;
    list->navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::withTitle(kCancel, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->cancel();
        }));
    auto navigation = ui::NavigationController::create(list);
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    return navigation;
}

// The space is added only between two present names: "Ann" and "Lee" give "Ann Lee", "Lee" alone
// stays "Lee". A contact with no name, number or address gives an empty title.
std::string ContactPickerController::rowTitle(const device::Contact& contact) {
    std::string name = contact.givenName;
    if (!name.empty() && !contact.familyName.empty()) name += ' ';
    name += contact.familyName;
    if (!name.empty()) return name;
    if (!contact.phoneNumbers.empty()) return contact.phoneNumbers.front();
    return contact.emails.empty() ? std::string() : contact.emails.front().address;
}

void ContactPickerController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::whiteColor());
    tableView = std::make_shared<ui::TableView>(root->bounds());
    m_rows = std::make_shared<Rows>(*this);
    tableView->setDataSource(m_rows);
    tableView->setTableDelegate(m_rows);
    root->addSubview(tableView);
}

void ContactPickerController::viewDidLayoutSubviews() {
    // Below the navigation bar.
    const ui::Rect area = view()->bounds();
    const ui::EdgeInsets bars = view()->safeAreaInsets();
    if (tableView)
        tableView->setFrame(
            {0, bars.top, area.size.width, std::max(0.0, area.size.height - bars.top - bars.bottom)});
}

void ContactPickerController::choose(std::size_t row) {
    if (!m_pick || row >= m_contacts.size()) return;
    // Emptied before the dismissal starts, so a second tap during the animation finds no callback
    // and returns.
    auto pick = std::exchange(m_pick, nullptr);
    // A copy, so the callback's argument does not depend on this controller's list surviving the
    // dismissal.
    const device::Contact contact = m_contacts[row];
    dismissViewController(ui::Animated::Yes);
    pick(contact);
}

void ContactPickerController::cancel() {
    // Dropping the callback also releases whatever it captured.
    m_pick = nullptr;
    dismissViewController(ui::Animated::Yes);
}

} // namespace portico
