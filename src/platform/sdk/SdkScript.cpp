#include "platform/sdk/SdkScript.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Scheduler.h"

#include <openssl/rand.h>

#include <array>
#include <deque>
#include <map>
#include <mutex>

namespace portico::sdk {

namespace {

// The defaults also serve an entry that leaves out "installed" or "answers": not installed,
// nothing to answer.
struct ClientScript {
    bool installed = false;
    std::deque<fnd::Value> answers;
};

// Guards clients() and asker(), which return bare references; hold it for as long as the reference
// is used.
std::mutex g_lock;
std::map<std::string, ClientScript>& clients() {
    static std::map<std::string, ClientScript> map;
    return map;
}
SdkScript::Asker& asker() {
    static SdkScript::Asker installed;
    return installed;
}

constexpr const char* kClients[] = {"wechat", "qq", "weibo", "apple", "onekey", "store"};

bool knownClient(const std::string& name) {
    for (const char* c : kClients)
        if (name == c) return true;
    return false;
}

fnd::Error fault(std::string message) {
    return fnd::Error{"SdkScript", 1, std::move(message)};
}

// Checks the script's shape; the parsed clients on success.
fnd::Result<std::map<std::string, ClientScript>> parse(const fnd::Value& script) {
    if (!script.is_object()) return fault("the script is not a JSON object");
    std::map<std::string, ClientScript> parsed;
    for (const auto& [name, entry] : script.items()) {
        // Any fault refuses the whole script, so a misspelt client name shows up as an error
        // instead of being ignored.
        if (!knownClient(name)) return fault("unknown client \"" + name + "\"");
        if (!entry.is_object()) return fault("the entry of \"" + name + "\" is not an object");
        ClientScript client;
        if (const auto* installed = fnd::find(entry, "installed")) {
            if (!installed->is_boolean()) return fault("\"" + name + ".installed\" is not true or false");
            client.installed = installed->get<bool>();
        }
        if (const auto* answers = fnd::find(entry, "answers")) {
            if (!answers->is_array()) return fault("\"" + name + ".answers\" is not a list");
            for (const auto& answer : *answers) {
                const bool word =
                    answer.is_string() && (answer == "approve" || answer == "cancel" || answer == "fail");
                if (!word && !answer.is_object())
                    return fault("an answer of \"" + name +
                                 "\" is neither \"approve\", \"cancel\", \"fail\" nor an object");
                client.answers.push_back(answer);
            }
        }
        parsed[name] = std::move(client);
    }
    return parsed;
}

} // namespace

fnd::Status SdkScript::loadFile(const std::string& path) {
    auto text = fnd::readFile(path);
    if (!text) return fault(path + ": " + text.error().message);
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    fnd::Value script = fnd::Value::parse(*text, nullptr, false);
    if (script.is_discarded()) return fault(path + ": not JSON");
    auto status = install(script);
    if (!status) return fault(path + ": " + status.error().message);
    return status;
}

fnd::Status SdkScript::install(const fnd::Value& script) {
    // Parsed before the lock is taken, so a faulty script leaves the present one in place. A good
    // one replaces it whole: answers not yet used are dropped, not merged.
    auto parsed = parse(script);
    if (!parsed) return parsed.error();
    std::lock_guard lock(g_lock);
    clients() = std::move(*parsed);
    return fnd::Ok{};
}

bool SdkScript::installed(const std::string& client) {
    std::lock_guard lock(g_lock);
    auto it = clients().find(client);
    return it != clients().end() && it->second.installed;
}

std::optional<fnd::Value> SdkScript::nextAnswer(const std::string& client) {
    std::lock_guard lock(g_lock);
    auto it = clients().find(client);
    if (it == clients().end() || it->second.answers.empty()) return std::nullopt;
    fnd::Value answer = std::move(it->second.answers.front());
    it->second.answers.pop_front();
    return answer;
}

std::optional<fnd::Value> SdkScript::peekAnswer(const std::string& client) {
    std::lock_guard lock(g_lock);
    auto it = clients().find(client);
    if (it == clients().end() || it->second.answers.empty()) return std::nullopt;
    return it->second.answers.front();
}

void SdkScript::ask(const std::string& client, const std::string& question,
                    std::function<void(fnd::Value answer)> done) {
    if (auto answer = nextAnswer(client)) {
        // Queued even though the answer is known, so done does not run inside ask() and the caller
        // can finish first.
        fnd::Scheduler::main().async([done = std::move(done), answer = std::move(*answer)] { done(answer); });
        return;
    }
    // The asker is copied so that the lock is free when it runs; called under the lock, an asker
    // that used SdkScript would deadlock.
    Asker current;
    {
        std::lock_guard lock(g_lock);
        current = asker();
    }
    if (current) {
        fnd::Scheduler::main().async(
            [current, client, question, done = std::move(done)] { current(client, question, done); });
        return;
    }
    fnd::Scheduler::main().async([done = std::move(done)] { done(fnd::Value("cancel")); });
}

void SdkScript::setAsker(Asker installed) {
    std::lock_guard lock(g_lock);
    asker() = std::move(installed);
}

std::string SdkScript::kindOf(const fnd::Value& answer) {
    if (answer.is_object()) return "approve";
    // Strings are returned unchecked: scripted ones were limited by parse(), but an asker may pass
    // another word.
    if (answer.is_string()) return answer.get<std::string>();
    return "cancel";
}

std::string randomNonce() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // Without randomness no hand-back could be told from a forged one: no nonce, no request.
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        // High half first: byte 0xA3 gives "a3", so 16 bytes make 32 digits.
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 15]);
    }
    return text;
}

namespace testing {
// A script that fails the check is dropped silently and the earlier one stays.
void setScript(const fnd::Value& script) {
    (void)SdkScript::install(script);
}
void resetScript() {
    // With script and asker both gone, ask() answers "cancel".
    std::lock_guard lock(g_lock);
    clients().clear();
    asker() = nullptr;
}
} // namespace testing

} // namespace portico::sdk
