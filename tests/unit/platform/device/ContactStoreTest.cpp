// The vCard file behind the contacts: what is written reads back the same, and the address book
// exports of other applications (other versions, groups, folded lines) are read.
#include "platform/device/ContactStore.h"

#include "platform/foundation/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace portico::device {
namespace {

using Label = ContactEmail::Label;

TEST(ContactStoreTest, WrittenContactsReadBackUnchanged) {
    const std::vector<Contact> contacts = {
        {"Seán", "O'Brien \"x\"\\", {"+353 1 234", ""}, {{Label::Home, "a@b.ie"}, {Label::Work, "w@b.ie"}}},
        {"line\nbreak", "semi;colon,comma", {}, {}},
        {"", "", {"110"}, {{Label::Other, "x@y.cn"}}},
        {"小明", "王", {"13800000000", "010-1234"}, {}},
    };
    EXPECT_EQ(contactsOfVCard(vCardText(contacts)), contacts);
}

TEST(ContactStoreTest, OtherApplicationsExportsAreRead) {
    const std::string text =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane;;;\r\nTEL;CELL:555\r\n"
        "EMAIL;HOME:jane@home.org\r\nitem1.EMAIL;type=INTERNET;type=WORK:jane@work.org\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\nVERSION:4.0\nN:Very Long;Fa\n mily Name;;;\nTEL;VALUE=uri:tel:+1-555\n"
        "NOTE:ignored\nEND:VCARD\n"
        "TEL:outside any card\n";
    const auto read = contactsOfVCard(text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(
        read[0],
        (Contact{"Jane", "Doe", {"555"}, {{Label::Home, "jane@home.org"}, {Label::Work, "jane@work.org"}}}));
    EXPECT_EQ(read[1], (Contact{"Family Name", "Very Long", {"+1-555"}, {}}));
}

TEST(ContactStoreTest, TheFileStoreKeepsEveryAddedContact) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("portico-contacts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Contacts.vcf").string();
    auto store = makeVCardContactStore(path);
    EXPECT_TRUE(store->allContacts().empty()); // no file yet
    ASSERT_TRUE(store->add({"A", "B", {"1"}, {}}).ok());
    ASSERT_TRUE(store->add({"C", "D", {}, {}}).ok());
    ASSERT_EQ(store->allContacts().size(), 2u);
    EXPECT_EQ(store->allContacts()[1].givenName, "C");
    EXPECT_EQ(store->authorization(), ContactsAuthorization::Authorized);
    // A folder standing where the file should be: the addition fails, it is not reported kept.
    auto broken = makeVCardContactStore(dir.string());
    EXPECT_FALSE(broken->add({"E", "F", {}, {}}).ok());
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace portico::device
