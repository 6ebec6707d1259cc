// The outcomes of the sign-in, sharing, one-key and store stand-ins. Their client applications and
// services do not exist on this system, so what each would answer comes from a script: a JSON object
// with one entry per client ("wechat", "qq", "weibo", "apple", "onekey", "store"), each holding
// "installed" (whether the client application is there) and "answers", one per request in order:
// "approve", "cancel", "fail", or an object with the values the client hands back.
//
// The script is named by `portico --sdk-script FILE` or the environment variable PORTICO_SDK_SCRIPT,
// or set by tests. With no answer left, the asker the view layer installed asks the user; without
// one (headless), the answer is "cancel".
//
// Threads: any thread (locked); ask() calls back on the main queue.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace portico::sdk {

class SdkScript {
public:
    SdkScript() = delete;

    static constexpr const char* kEnvironment = "PORTICO_SDK_SCRIPT";

    // Reads and checks the script file; the error names the file and the fault. Nothing changes on
    // failure.
    static fnd::Status loadFile(const std::string& path);
    // Checks and installs a script.
    static fnd::Status install(const fnd::Value& script);

    // Whether the client's application is installed ("installed": true in its entry).
    static bool installed(const std::string& client);
    // The next scripted answer for the client, taken from the script; nothing when none is left.
    static std::optional<fnd::Value> nextAnswer(const std::string& client);
    // The next scripted answer without taking it.
    static std::optional<fnd::Value> peekAnswer(const std::string& client);

    // What the client's user answers to a request: the next scripted answer, else the asker's, else
    // "cancel". `question` says what is asked ("微信登录"). `done` runs on the main queue.
    using Asker = std::function<void(const std::string& client, const std::string& question,
                                     std::function<void(fnd::Value answer)> done)>;
    static void ask(const std::string& client, const std::string& question,
                    std::function<void(fnd::Value answer)> done);
    static void setAsker(Asker asker);

    // The kind of an answer: "approve", "cancel", "fail", or "approve" for an object of values.
    static std::string kindOf(const fnd::Value& answer);
};

// A fresh random nonce: 32 lower-case hexadecimal digits from OpenSSL's generator; empty when the
// generator fails (the caller then sends nothing).
std::string randomNonce();

namespace testing {
void setScript(const fnd::Value& script);
void resetScript();
} // namespace testing

} // namespace portico::sdk
