/*
 * Reshapes a sign-in platform's profile answer and session values into one user dictionary, then
 * renders such a dictionary for the page. The three builders share key names such as "openid",
 * "nickname" and "head_imgurl", but the token's key differs by platform. Apart from the derived
 * "sex", a profile field that did not arrive is left out rather than filled with an empty text.
 * The two renderers accept any dictionary and leave the caller's copy unchanged.
 */
#include "accounts/LoginResults.h"

#include "platform/foundation/Url.h"

#include <algorithm>

namespace portico {

namespace {

// Copies the entry of `from` at `source` into `to` at `target` when it is present (as parsed).
void copyWhenPresent(fnd::Value& to, const char* target, const fnd::Value& from, const char* source) {
    if (const fnd::Value* value = fnd::find(from, source)) to[target] = *value;
}

} // namespace

fnd::Value wechatLoginResult(const fnd::Value& profile, const std::string& accessToken) {
    // A profile that is no dictionary, such as a list or a text, is replaced by an empty one,
    // because the assignments by key below would throw on it.
    fnd::Value user = profile.is_object() ? profile : fnd::Value::object();
    copyWhenPresent(user, "openid", profile, "openid");
    copyWhenPresent(user, "unionid", profile, "unionid");
    // The copy already holds "headimgurl", so the result carries the picture under both keys.
    copyWhenPresent(user, "head_imgurl", profile, "headimgurl");
    copyWhenPresent(user, "city", profile, "city");
    copyWhenPresent(user, "nickname", profile, "nickname");
    // Replaces the profile's raw value: 1 gives 男, while 2 or a missing entry gives 女.
    user["sex"] = fnd::textOf(profile, "sex").value_or("") == "1" ? "男" : "女";
    user["access_token"] = accessToken;
    return user;
}

fnd::Value qqLoginResult(const QQSession& session, const fnd::Value& profile) {
    fnd::Value user = fnd::Value::object();
    // An open id that is set but empty is still written; the union id below is tested for being
    // empty instead.
    if (session.openId) user["openid"] = *session.openId;
    if (!session.unionid.empty()) user["unionid"] = session.unionid;
    if (session.accessToken) user["accessToken"] = *session.accessToken;
    // Taken over as the profile has it, without the mapping the other two builders apply.
    copyWhenPresent(user, "sex", profile, "gender");
    copyWhenPresent(user, "head_imgurl", profile, "figureurl_qq_2");
    copyWhenPresent(user, "city", profile, "city");
    copyWhenPresent(user, "nickname", profile, "nickname");
    return user;
}

fnd::Value weiboLoginResult(const WeiboSession& session, const fnd::Value& profile) {
    fnd::Value user = fnd::Value::object();
    copyWhenPresent(user, "openid", profile, "idstr");
    if (!session.accessToken.empty()) user["token"] = session.accessToken;
    if (session.refreshToken) user["refreshToken"] = *session.refreshToken;
    if (!session.userID.empty()) user["userid"] = session.userID;
    const std::string gender = fnd::textOf(profile, "gender").value_or("");
    user["sex"] = gender == "m" ? "男" : gender == "f" ? "女" : "不详";
    copyWhenPresent(user, "head_imgurl", profile, "avatar_hd");
    copyWhenPresent(user, "city", profile, "location");
    copyWhenPresent(user, "nickname", profile, "screen_name");
    return user;
}

std::string loginPlatformText(const std::string& upperPlatform) {
    if (upperPlatform == "WEIXIN") return "weixin";
    if (upperPlatform == "QQ") return "qq";
    if (upperPlatform == "SINA") return "sina";
    return "";
}

std::string loginForwardAddress(const std::string& forwardurl, const std::string& platformText,
                                const fnd::Value& user, Containers containers) {
    auto component = [](const std::string& text) { return fnd::percentEncode(text, fnd::kUrlUnreserved); };
    std::string fields;
    if (user.is_object()) {
        for (const auto& [key, value] : user.items()) {
            if (containers == Containers::Skip && (value.is_object() || value.is_array())) continue;
            fields += "&" + component(key) + "=" + component(fnd::describe(value));
        }
    }
    // Every field brings its own "&", so only the joint before "platform" varies: "page" becomes
    // "page?platform=qq&city=X" and "page?x=1" becomes "page?x=1&platform=qq&city=X".
    const char* joint = forwardurl.find('?') == std::string::npos ? "?" : "&";
    return forwardurl + joint + "platform=" + component(platformText) + fields;
}

std::string loginAnswerText(fnd::Value user, const std::string& platformText) {
    if (!user.is_object()) user = fnd::Value::object();
    user["platform"] = platformText;
    // Bytes that are not valid UTF-8 become the replacement character instead of making dump
    // throw.
    std::string text = user.dump(2, ' ', false, fnd::Value::error_handler_t::replace);
    // dump writes a line feed inside a value as a backslash and an n, so only the layout's line
    // breaks are removed here.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

} // namespace portico
