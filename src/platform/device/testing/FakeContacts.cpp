/*
 * Queues access callbacks and answers them from the flags the test has set, in a main-queue task
 * or when answerRequests() is called, while the scoped guard swaps the store in and out.
 */
#include "platform/device/testing/FakeContacts.h"

#include "platform/foundation/Scheduler.h"

namespace portico::device::testing {

void FakeContactStore::requestAccess(std::function<void(bool, const std::string&)> done) {
    ++requests;
    m_waiting.push_back(std::move(done));
    if (holdRequests) return;
    // The task can outlive the store, so the weak pointer turns it into a no-op once m_alive is
    // gone.
    fnd::Scheduler::main().async([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock()) answerRequests();
    });
}

void FakeContactStore::answerRequests() {
    // Emptying the list first lets a callback request access again without changing the vector
    // being walked.
    auto waiting = std::exchange(m_waiting, {});
    for (auto& done : waiting) {
        if (grant && requestError.empty()) status = ContactsAuthorization::Authorized;
        done(grant && requestError.empty(), requestError);
    }
}

fnd::Status FakeContactStore::add(const Contact& contact) {
    if (failAdd) return fnd::Error{"contacts", 1, "the store refused the contact"};
    contacts.push_back(contact);
    return fnd::Ok{};
}

ScopedFakeContacts::ScopedFakeContacts() {
    auto store = std::make_unique<FakeContactStore>();
    m_store = store.get();
    m_previous = ContactStore::install(std::move(store));
}

ScopedFakeContacts::~ScopedFakeContacts() {
    ContactStore::install(std::move(m_previous));
}

} // namespace portico::device::testing
