// A page's script message as the relay delivers it: the first three lines are the frame's origin,
// the frame's own address and the top page's address, the rest the body as JSON text. The message
// goes through the origin check, the table and the gate; a command that would run is not run (its
// handler is a fake here), but its answer script is built from the body's callback name and the
// body itself, as the answer path does. An answer exists only for a plain callback name, and it
// is one call of that name with one string literal.
#include "FuzzInput.h"
#include "bridge/ScriptMessageDispatcher.h"
#include "platform/webview/ScriptLiteral.h"
#include "web/JSSDKManager.h"

using namespace portico;

namespace {

const fnd::Value kSettings = {{"MainUrl", "https://shop.example.com/"}, {"JSControlDeviceID", "1"}};

std::optional<fnd::Value> lookup(std::string_view key) {
    if (const fnd::Value* value = fnd::find(kSettings, key)) return *value;
    return std::nullopt;
}

// One double-quoted literal: no quote ends it early, no raw line break splits it and no "</" can
// close a script element around it.
bool closedLiteral(const std::string& literal) {
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return false;
    std::size_t i = 1;
    for (; i + 1 < literal.size(); ++i) {
        const char c = literal[i];
        if (c == '\\')
            ++i;
        else if (c == '"' || c == '\n' || c == '\r')
            return false;
    }
    return i == literal.size() - 1 && literal.find("</") == std::string::npos &&
           literal.find("\xE2\x80\xA8") == std::string::npos &&
           literal.find("\xE2\x80\xA9") == std::string::npos;
}

void answer(const fnd::Value& body) {
    const fnd::Value* callback = fnd::find(body, "callbackMethod");
    if (!callback || !callback->is_string()) return;
    const std::string name = callback->get<std::string>();
    const std::string text = body.dump(-1, ' ', false, fnd::Value::error_handler_t::replace);
    auto script = JSSDKManager::answerScript({"https://shop.example.com", "a-b-c-d", "https://shop.example.com"},
                                             name, text);
    FUZZ_CHECK(script.has_value() == JSSDKManager::isCallbackName(name));
    if (script) FUZZ_CHECK(closedLiteral(webview::javaScriptStringLiteral(text)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto table = BridgeCommandTable::make(BridgeCommandTable::standardRows());
    static const auto policy = std::make_shared<const CustomerSitePolicy>(
        CustomerSitePolicy::fromSettings(lookup, "/nonexistent-bundle"));
    const auto all = fuzz::lines(fuzz::text(data, size));
    if (all.size() < 4) return 0;

    BridgeMessage message;
    message.name = kBridgeMessageName;
    message.origin = all[0];
    message.frameUrl = all[1];
    message.topUrl = all[2];
    const auto bodyStart = all[3].data() - reinterpret_cast<const char*>(data);
    message.body =
        fnd::Value::parse(fuzz::text(data, size).substr(static_cast<std::size_t>(bodyStart)), nullptr, false);
    if (message.body.is_discarded()) return 0;

    bool ran = false;
    ScriptMessageDispatcher::Host host;
    host.settings = lookup;
    host.originPolicy = [] { return policy; };
    host.run = [&](const BridgeCommand&, const fnd::Value& body) {
        ran = true;
        answer(body);
    };
    const auto outcome = ScriptMessageDispatcher(*table.value(), host).dispatch(message);
    FUZZ_CHECK(ran == (outcome == ScriptMessageDispatcher::Outcome::Ran));
    return 0;
}
