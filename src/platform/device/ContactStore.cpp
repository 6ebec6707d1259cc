/*
 * Keeps contacts in one vCard file and converts between Contact values and vCard text. Reading
 * joins folded lines, cuts each into name, parameters and value, and unescapes the value; writing
 * escapes each field, so that separators inside a name survive the round trip. The file store
 * caches nothing: each read or addition goes to the file again. The installed store is a static
 * that is filled on first use and can be swapped.
 */
#include "platform/device/ContactStore.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace portico::device {

namespace {

std::unique_ptr<ContactStore>& installed() {
    static std::unique_ptr<ContactStore> store;
    return store;
}

class VCardContactStore : public ContactStore {
public:
    // The path is asked at each use: the app home can change (tests set their own).
    explicit VCardContactStore(std::function<std::string()> path) : m_path(std::move(path)) {}

    ContactsAuthorization authorization() const override { return ContactsAuthorization::Authorized; }

    void requestAccess(std::function<void(bool, const std::string&)> done) override {
        fnd::Scheduler::main().async([done = std::move(done)] { done(true, ""); });
    }

    std::vector<Contact> allContacts() const override {
        auto text = fnd::readFile(m_path());
        return text ? contactsOfVCard(*text) : std::vector<Contact>{};
    }

    // The old text is carried over as it is, not parsed and written again, so properties that
    // Contact has no field for survive an addition.
    fnd::Status add(const Contact& contact) override {
        auto text = fnd::readFile(m_path());
        std::string all = text ? *text : std::string();
        // Without a line break here the new BEGIN:VCARD would be glued to the file's last line,
        // and the parser would miss the start of the new card.
        if (!all.empty() && all.back() != '\n') all += "\r\n";
        return fnd::writeFileAtomically(m_path(), all + vCardText({contact}));
    }

private:
    std::function<std::string()> m_path;
};

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Backslash, semicolon, comma and line breaks escaped as vCard 3.0 asks.
std::string escaped(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ';':
            out += "\\;";
            break;
        case ',':
            out += "\\,";
            break;
        case '\n':
            out += "\\n";
            break;
        // Dropped, so that a CR LF pair in a value becomes one escaped line break.
        case '\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The components of a value split at unescaped semicolons, each unescaped.
std::vector<std::string> components(std::string_view value) {
    // Starts with one empty part, so the result has at least one element even for an empty value;
    // contactsOfVCard takes element 0 without a check.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // An escaped character is taken literally and never splits: "Doe\;Smith;Ann" gives
        // "Doe;Smith" and "Ann". A lone backslash at the very end has nothing to escape and is
        // kept.
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            parts.back() += (next == 'n' || next == 'N') ? '\n' : next;
        } else if (c == ';') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The logical lines of a vCard text: folded lines (a line break followed by a blank) joined.
std::vector<std::string> unfoldedLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    std::size_t i = 0;
    while (i <= text.size()) {
        const std::size_t end = std::min(text.find('\n', i), text.size());
        std::string_view line = text.substr(i, end - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The blank that marks a fold is removed and the rest joined on: "N:Do" followed by "
        // e;Ann" becomes "N:Doe;Ann". A line is therefore pushed only once the next one is known
        // not to continue it.
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            current += line.substr(1);
        } else {
            if (!current.empty()) lines.push_back(std::move(current));
            current = std::string(line);
        }
        i = end + 1;
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

// Searches the whole parameter text, so "TYPE=INTERNET,HOME" and a bare "HOME" both match. HOME
// wins when both words occur.
ContactEmail::Label labelOf(const std::string& parameters) {
    const std::string p = upper(parameters);
    if (p.find("HOME") != std::string::npos) return ContactEmail::Label::Home;
    if (p.find("WORK") != std::string::npos) return ContactEmail::Label::Work;
    return ContactEmail::Label::Other;
}

const char* labelText(ContactEmail::Label label) {
    switch (label) {
    case ContactEmail::Label::Home:
        return ";TYPE=INTERNET,HOME";
    case ContactEmail::Label::Work:
        return ";TYPE=INTERNET,WORK";
    case ContactEmail::Label::Other:
        return ";TYPE=INTERNET";
    }
    return "";
}

} // namespace

ContactStore& ContactStore::shared() {
    auto& store = installed();
    if (!store)
        store = std::make_unique<VCardContactStore>([] { return fnd::Paths::library() + "/Contacts.vcf"; });
    return *store;
}

// The caller receives ownership of the previous store, and references obtained from shared() last
// only as long as it is kept. After installing nullptr, the next shared() creates the file store
// again.
std::unique_ptr<ContactStore> ContactStore::install(std::unique_ptr<ContactStore> store) {
    return std::exchange(installed(), std::move(store));
}

std::unique_ptr<ContactStore> makeVCardContactStore(std::string path) {
    return std::make_unique<VCardContactStore>([path = std::move(path)] { return path; });
}

std::string vCardText(const std::vector<Contact>& contacts) {
    std::string out;
    for (const auto& c : contacts) {
        std::string full = c.givenName;
        // The space goes in only between two non-empty names, so a contact with one name gets no
        // stray blank.
        if (!full.empty() && !c.familyName.empty()) full += ' ';
        full += c.familyName;
        out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        // The order is family name, given name, then three empty components: Ann Doe is written as
        // "Doe;Ann;;;". The separators stay outside escaped(), which would turn them into text.
        out += "N:" + escaped(c.familyName) + ";" + escaped(c.givenName) + ";;;\r\n";
        out += "FN:" + escaped(full) + "\r\n";
        for (const auto& number : c.phoneNumbers)
            out += "TEL;TYPE=CELL:" + escaped(number) + "\r\n";
        for (const auto& email : c.emails)
            out += std::string("EMAIL") + labelText(email.label) + ":" + escaped(email.address) + "\r\n";
        out += "END:VCARD\r\n";
    }
    return out;
}

// One card is open at a time, and lines outside a card are skipped. A card counts only when its
// END is reached: one cut off by the end of the text, or by another BEGIN, is dropped.
std::vector<Contact> contactsOfVCard(std::string_view text) {
    std::vector<Contact> contacts;
    std::optional<Contact> open;
    for (const auto& line : unfoldedLines(text)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string head = line.substr(0, colon);
        // Cut at the first colon, so later ones stay in the value: "TEL;VALUE=uri:tel:+1555"
        // leaves "tel:+1555", whose "tel:" prefix is removed in the TEL branch.
        const std::string value = line.substr(colon + 1);
        const std::size_t semicolon = head.find(';');
        const std::string parameters = semicolon == std::string::npos ? "" : head.substr(semicolon + 1);
        std::string name = upper(head.substr(0, semicolon));
        // Only what follows the last dot names the property: "item1.TEL" is read as "TEL".
        if (const auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1); // group
        if (name == "BEGIN" && upper(value) == "VCARD") {
            open = Contact{};
        } else if (!open) {
            continue;
        } else if (name == "END") {
            contacts.push_back(std::move(*open));
            open.reset();
        } else if (name == "N") {
            const auto parts = components(value);
            open->familyName = parts[0];
            open->givenName = parts.size() > 1 ? parts[1] : "";
        } else if (name == "TEL") {
            std::string number = components(value)[0];
            if (upper(number.substr(0, 4)) == "TEL:") number = number.substr(4);
            open->phoneNumbers.push_back(number);
        } else if (name == "EMAIL") {
            open->emails.push_back({labelOf(parameters), components(value)[0]});
        }
    }
    return contacts;
}

} // namespace portico::device
