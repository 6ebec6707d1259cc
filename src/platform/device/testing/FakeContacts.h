// A contacts store for tests, installed while it lives: the test sets the permission, what an access
// request answers, the contacts, and whether additions fail. Access requests answer on the main queue
// (or wait for answerRequests() while `holdRequests` is set). Main queue only.
#pragma once

#include "platform/device/ContactStore.h"

#include <functional>
#include <memory>
#include <vector>

namespace portico::device::testing {

class FakeContactStore : public ContactStore {
public:
    ContactsAuthorization authorization() const override { return status; }
    void requestAccess(std::function<void(bool, const std::string&)> done) override;
    std::vector<Contact> allContacts() const override { return contacts; }
    fnd::Status add(const Contact& contact) override;

    // Answers the access requests that wait.
    void answerRequests();

    ContactsAuthorization status = ContactsAuthorization::Authorized;
    bool grant = true;        // what an access request answers
    std::string requestError; // when set, requests answer this error
    bool holdRequests = false;
    bool failAdd = false;
    std::vector<Contact> contacts;
    int requests = 0;

private:
    std::vector<std::function<void(bool, const std::string&)>> m_waiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class ScopedFakeContacts {
public:
    ScopedFakeContacts();
    ~ScopedFakeContacts();
    ScopedFakeContacts(const ScopedFakeContacts&) = delete;
    ScopedFakeContacts& operator=(const ScopedFakeContacts&) = delete;
    FakeContactStore* operator->() { return m_store; }
    FakeContactStore& operator*() { return *m_store; }

private:
    FakeContactStore* m_store;
    std::unique_ptr<ContactStore> m_previous;
};

} // namespace portico::device::testing
